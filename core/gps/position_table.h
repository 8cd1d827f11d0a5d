// Position table and KML export of heard stations.
#pragma once

// Checks a received AMD text for a position report from sender and, when it
// is one, stores the position.
void ParsePositionReport(const char* text, const char* sender);

void ClearPositionTable();
