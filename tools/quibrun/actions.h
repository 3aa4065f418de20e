// quibrun's actions, one function per option: each takes the runner and the
// option's value (null when it takes none) and returns the exit status, 0 to
// go on. The parsers beside them read a value, printing why it is wrong, and
// serve both the check of the command line and the action itself.
#pragma once

#include <cstdint>
#include <vector>

#include "automation/pc_keys.h"
#include "automation/typing.h"
#include "files/file_door.h"
#include "tools/quibrun/runner.h"

namespace quibrun {

// Running the machine (machine_actions.cpp).
bool modelByName(const char* option, const char* name, MachineModel& model);
bool parseTyping(const char* option, const char* text, std::vector<quib::KeyChord>& chords);
bool parsePcKeys(const char* option, const char* keys, std::vector<quib::PcChord>& chords);
bool joystickByName(const char* option, const char* name, int32_t& type);
int setModel(Runner& r, const char* name);
int setContended(Runner& r, const char* value);
int runFrames(Runner& r, const char* count);
int setFramesMax(Runner& r, const char* count);
int runUntil(Runner& r, const char* text);
int runUntilTapeEnd(Runner& r, const char*);
int typeText(Runner& r, const char* text);
int startRealtime(Runner& r, const char*);
int pressKeys(Runner& r, const char* keys);
int setJoystick(Runner& r, const char* name);
int startBench(Runner& r, const char*);
int lateTiming(Runner& r, const char*);

// Files and media (media_actions.cpp).
bool driveByName(const char* option, const char* drive, unsigned& unit);
bool tapeByName(const char* option, const char* path, quib::FileType& type);
int insertDisk(Runner& r, const char* drive, const char* file);
int openFile(Runner& r, const char* path);
int holdShift(Runner& r, const char*);
int holdCtrl(Runner& r, const char*);
int insertTape(Runner& r, const char* path);
int playTape(Runner& r, const char*);
int setTraps(Runner& r, const char* value);
int saveFile(Runner& r, const char* path);

// What the machine shows and sounds (output_actions.cpp).
int screenText(Runner& r, const char*);
int dumpScreen(Runner& r, const char* path);
int recordAudio(Runner& r, const char* path);
int fullScreen(Runner& r, const char*);
int windowBorder(Runner& r, const char*);
int screenshot(Runner& r, const char* path);

// CP/M programs on the bare processor (cpm_action.cpp).
int runCpm(Runner& r, const char* path);
int setCpmLimit(Runner& r, const char* millions);

// Input recordings (rzx_actions.cpp).
int runUntilRzxEnd(Runner& r, const char*);
int recordRzx(Runner& r, const char* path);
int stopRzx(Runner& r, const char*);
int rollBackRzx(Runner& r, const char*);
// Rewinding (history_actions.cpp). keepHistory makes the runner keep the
// frames that --rewind goes back through.
void keepHistory(Runner& r);
int rewindFrames(Runner& r, const char* count);
// The debugger (debug_actions.cpp).
bool addressOrLabel(const char* option, const char* text, uint16_t& value);
int loadSymbols(Runner& r, const char* path);
int breakAt(Runner& r, const char* address);
int stepInstructions(Runner& r, const char* count);
int traceTo(Runner& r, const char* path);
int peekMemory(Runner& r, const char* address, const char* length);
int watchAddress(Runner& r, const char* address);

} // namespace quibrun
