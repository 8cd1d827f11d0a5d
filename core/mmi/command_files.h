// Command files, macros, help files and the database dump.
//
// Command files are plain text, one command-language line each, read in
// pieces of at most 799 characters (a longer line is split there). The
// station runs CONFIG.DAT at start-up, SHUTDOWN.DAT at shutdown, LINKED.DAT
// and UNLINKED.DAT when a link comes up and goes down, MACRO/name.MAC for
// the MACRO command, any file given to LOAD CONFIG and any .qrg file the
// operator loads. Files run inside files (MACRO, LOAD CONFIG) nest at most
// kMaxCommandFileDepth deep on one thread, and one file run from outside a
// file starts at most kMaxCommandFilesPerRun files in all (itself included):
// past that the whole run stops with one line, so a file that loads itself
// many times cannot hold the station.
//
// The dump (.qrg) writes the own, static other and net addresses, the
// channel table and the scan-group labels as command lines that rebuild
// those tables when the file is run.
//
// Names that come from a command (MACRO and HELP names, the LOAD CONFIG
// file) never choose a path outside their folder.
#pragma once
#include <string>

constexpr int kMaxCommandFileDepth = 8;
constexpr int kMaxCommandFilesPerRun = 256;
// Longest MACRO or HELP name: letters, digits, '_' and '-' only.
constexpr int kMaxCommandFileName = 64;

// Runs every line of the file through the command interpreter, in order, on
// the caller's thread. A missing file prints " FILE NOT FOUND %s\n".
void RunCommandFile(const char* path);
// MACRO name: MACRO/name.MAC in the station folder.
void RunMacro(const char* name);
// LOAD CONFIG file: a file inside the station folder (no absolute path, no
// "..").
void LoadConfigFile(const char* name);
// HELP topic: prints help/topic.hlp, or else the help file of that topic
// the station was built with; with neither "* Help on %s not found\n\r"
// and a line "* Help topics: ..." naming the topics there are.
void ShowHelpTopic(const char* topic);
// The topics with a help file (the station folder's and the built-in ones),
// sorted, separated by blanks.
std::string HelpTopicList();
// Writes the database dump. false (after " FILE NOT FOUND %s\n") when the
// file cannot be written.
bool DumpDatabaseFile(const char* path);
