// Radio models and serial set-up.
#pragma once

void Sgc2000InitBreakOn();
void Sgc2000InitBreakOff();
void Sgc2000TuneBreakOn();
void Sgc2000TuneBreakOff();
void Sgc2000InitBreakOn2();
void Sgc2000InitBreakOff2();
void Sgc2000SetBreakOn();
void Sgc2000SetBreakOff();
void Sgc2000PttBreakOn();
void Sgc2000PttBreakOff();
void TxdPulseEnd();
