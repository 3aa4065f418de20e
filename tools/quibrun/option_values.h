// How quibrun's actions read their values and explain a file they cannot use:
// each parser prints its own message and returns false, so the same function
// checks a value before anything runs and reads it when the action runs.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace quibrun {

// A value an option takes by name.
template <class T> struct Named {
    const char* name;
    T value;
};

// The value named `name` in `table`; false (silently) when there is none.
template <class T, size_t N> bool lookUp(const Named<T> (&table)[N], const char* name, T& value) {
    for (const Named<T>& entry : table) {
        if (!std::strcmp(entry.name, name)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// An option's value checked before anything runs, by the parser that reads
// it when the option runs.
template <class T, bool (*parse)(const char* option, const char* value, T& parsed)>
bool checkWith(const char* option, const char* value) {
    T parsed;
    return parse(option, value, parsed);
}

// Reads the value of an on/off option; false (after a message) for anything else.
bool parseOnOff(const char* option, const char* value, bool& on);
// Reads the count `option` takes; false (after a message) for anything else.
bool parseCount(const char* option, const char* count, unsigned long long& value);

// Why the system cannot read `path`, or "" when it can.
std::string readProblem(const std::string& path);
// Why the system cannot write `path`, or "" when it seems it can.
std::string writeProblem(const std::string& path);

} // namespace quibrun
