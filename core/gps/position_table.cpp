// Position table of heard stations and the stations.kml writer.
#include "core/gps/position_table.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "platform/shell.h"
#include "platform/station_folder.h"

namespace {

std::mutex g_lock;  // the worker stores, the window may read
PositionEntry g_table[kPositionEntries];
std::string g_kml_path;
bool g_viewer_started = false;

const std::string& KmlPath() {
  if (g_kml_path.empty()) g_kml_path = platform::StationFolder() + "/stations.kml";
  return g_kml_path;
}

// Reads up to max characters of the field at *p and steps past its '*'.
std::string Field(const char** p, size_t max) {
  std::string f;
  while (**p && **p != '*') {
    if (f.size() < max) f.push_back(**p);
    ++*p;
  }
  if (**p == '*') ++*p;
  return f;
}

// "48N011700": the hemisphere letter is the decimal point and the sign.
double Coordinate(const std::string& f, char plus, char minus) {
  if (f.empty()) return 180.0;
  std::string number = f;
  double sign = 0.0;
  for (char& c : number) {
    if (c == plus || c == minus) {
      sign = c == plus ? 1.0 : -1.0;
      c = '.';
      break;
    }
  }
  return sign * std::atof(number.c_str());
}

int TwoDigits(const std::string& f, size_t* at) {
  if (*at + 2 > f.size()) return -1;
  const int v = std::atoi(f.substr(*at, 2).c_str());
  *at += 2;
  return v;
}

void Copy(char* dst, size_t size, const std::string& src) {
  std::snprintf(dst, size, "%s", src.c_str());
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out.push_back(c);
    }
  }
  return out;
}

bool ReadPositionReport(const char* text, PositionReport* r) {
  if (!text || std::strncmp(text, "GPR*", 4) != 0) return false;
  const char* p = text + 4;
  std::string address = Field(&p, 15);
  for (char& c : address)
    if (c == '#') c = '/';
  Copy(r->address, sizeof r->address, address);
  r->latitude = Coordinate(Field(&p, 9), 'N', 'S');
  r->longitude = Coordinate(Field(&p, 10), 'E', 'W');
  const std::string alt = Field(&p, 7);
  r->altitude = alt.empty() ? 0.0 : static_cast<double>(std::atol(alt.c_str()));
  const std::string when = Field(&p, 64);
  r->year = r->month = r->day = r->hour = r->minute = r->second = -1;
  if (!when.empty()) {
    size_t at = 0;
    if (when[0] != 'Z') {
      if (when.size() >= 4) r->year = std::atoi(when.substr(0, 4).c_str());
      at = 4;
      if (at < when.size() && when[at] != 'Z') r->month = TwoDigits(when, &at);
      if (at < when.size() && when[at] != 'Z') r->day = TwoDigits(when, &at);
    }
    if (at < when.size() && when[at] == 'Z') ++at;
    if (at < when.size()) r->hour = TwoDigits(when, &at);
    if (at < when.size()) r->minute = TwoDigits(when, &at);
    if (at < when.size()) r->second = TwoDigits(when, &at);
  }
  Copy(r->text, sizeof r->text, std::string(p).substr(0, 15));
  return true;
}

void ParsePositionReport(const char* text, const char* sender) {
  if (!IsGoogleEarthEnabled()) return;
  PositionReport r;
  Copy(r.sender, sizeof r.sender, std::string(sender ? sender : "").substr(0, 15));
  if (!ReadPositionReport(text, &r)) return;
  StorePosition(r);
  WriteStationsKml();
}

void StorePosition(const PositionReport& r) {
  std::lock_guard<std::mutex> g(g_lock);
  for (PositionEntry& e : g_table) {
    if (e.used && std::strcmp(e.report.sender, r.sender) == 0) {
      for (int i = 0; i < 9; ++i) e.history[i] = e.history[i + 1];
      e.history[9] = {e.report.longitude, e.report.latitude, e.report.altitude};
      e.report = r;
      return;
    }
  }
  for (PositionEntry& e : g_table) {
    if (!e.used) {
      e = PositionEntry{};
      e.used = 1;
      e.report = r;
      return;
    }
  }
}

void WriteStationsKml() {
  std::string path, note;
  bool written = true, start_viewer = false;
  {
    std::lock_guard<std::mutex> g(g_lock);
    path = KmlPath();
    std::string kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://earth.google.com/kml/2.0\">\n"
               "<Document>\n"
               "<!-- Begin Style Definitions -->\n"
               "<Style id=\"myGndStyles\">\n"
               "<IconStyle id=\"khIconStyle792\">\n"
               "<color>ffffffff</color>\n"
               "<scale>1.0</scale>\n"
               "<Icon>\n"
               "<href>root://icons/palette-4.png</href>\n"
               "<x>160</x>\n"
               "<y>0</y>\n"
               "<w>32</w>\n"
               "<h>32</h>\n"
               "</Icon>\n"
               "</IconStyle>\n"
               "<LabelStyle id=\"gndLabelStyle\">\n"
               "<color>ffffffff</color>\n"
               "<scale>1.5</scale>\n"
               "</LabelStyle>\n"
               "<LineStyle id=\"gndLineStyle\">\n"
               "<color>ff0000ff</color>\n"
               "<width>15</width>\n"
               "</LineStyle>\n"
               "<PolyStyle id=\"gndPolyStyle\">\n"
               "<color>7f7faaaa</color>\n"
               "<colorMode>standard</colorMode>\n"
               "</PolyStyle>\n"
               "<BalloonStyle>\n"
               "<text>\n"
               "<![CDATA[<b>$[name]</b><br /><br/>$[description]]]>\n"
               "</text>\n"
               "</BalloonStyle>\n"
               "</Style>\n"
               "<!-- End Style Definitions -->\n";
    for (const PositionEntry& e : g_table) {
      if (!e.used) continue;
      char coordinates[128];
      std::snprintf(coordinates, sizeof coordinates, "%f,%f,%.0f", e.report.longitude, e.report.latitude,
                    e.report.altitude);
      // The name is a map label: no line breaks around it. The altitude is
      // the one the report gave.
      kml += "<Placemark>\n<name>" + XmlEscape(e.report.sender) + "</name>\n<description>\n" +
             XmlEscape(e.report.text) + "\n</description>\n<styleUrl>#myGndStyles</styleUrl>\n<Point>\n<coordinates>" +
             coordinates + "</coordinates>\n</Point>\n</Placemark>\n";
    }
    kml += "</Document>\n</kml>\n";
    // Written as ALE.DAT is, through a temporary file made afresh and renamed
    // into place: a viewer never reads half a file, and a link planted under
    // either name is replaced, never followed.
    struct stat st {};
    const std::string tmp = path + ".tmp";
    if (::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      note = "* " + tmp + " IS A SYMBOLIC LINK: REMOVED, NOT FOLLOWED\n";
    const int err = WriteFileAtomically(path, kml.data(), kml.size(), false);
    if (err != 0) {
      note += "* " + path + " NOT WRITTEN (" + std::strerror(err) + ")\n";
      written = false;
    } else if (!g_viewer_started) {
      g_viewer_started = true;
      start_viewer = true;
    }
  }
  if (!note.empty()) DisplayPrintf("%s", EscapeControls(note, "\n").c_str());
  if (!written || !start_viewer) return;
  // The viewer reloads the file itself; it is started once and never waited for.
  const char* viewer = std::getenv("ALE_KML_VIEWER");
  platform::SpawnProgram(viewer && *viewer ? viewer : "google-earth-pro", path.c_str());
}

void ClearPositionTable() {
  std::lock_guard<std::mutex> g(g_lock);
  for (PositionEntry& e : g_table) e = PositionEntry{};
}

PositionEntry GetPositionEntry(int i) {
  std::lock_guard<std::mutex> g(g_lock);
  return i >= 0 && i < kPositionEntries ? g_table[i] : PositionEntry{};
}

void SetStationsKmlPath(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_kml_path = path;
  g_viewer_started = false;
}
