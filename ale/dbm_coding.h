// DBM data block coding.
#pragma once

void AllocDbmBuffers();
