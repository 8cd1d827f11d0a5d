// Radio and tuner commands of the command language: RADCMD, HEXRADCMD, LDG,
// XCVR=SWITCH:TX and XCVR=SWITCH:RX. Takes the keyword code of the command
// word and the line's tokens (token 0 the command word); gives the error code
// the interpreter reports (0 none, 2 not enough parameters, 5 silent).
#pragma once
#include <cstdint>

int RunRadioCommand(uint32_t code, char** tokens, int count);
