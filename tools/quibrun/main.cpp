// quibrun: the headless runner. Options are actions, carried out in the order
// given once the whole command line has been read and checked.
#include <vector>

#include "tools/quibrun/actions.h"
#include "tools/quibrun/options.h"
#include "tools/quibrun/runner.h"

using namespace quibrun;

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::vector<Action> actions;
    if (const int status = parse(argc, argv, actions); status >= 0) return status;
    Runner runner;
    // Frames are rendered only when a picture will be asked for.
    for (const Action& a : actions)
        if (a.option->run == screenshot) runner.screenshots.enable(runner.settings);
    // The history costs a little on every frame: kept only for a rewind.
    for (const Action& a : actions)
        if (a.option->run == rewindFrames) keepHistory(runner);
    for (const Action& a : actions) {
        const int rc = a.option->runTwo
                           ? a.option->runTwo(runner, a.first.c_str(), a.second.c_str())
                           : a.option->run(runner, a.option->value ? a.first.c_str() : nullptr);
        if (rc) return rc;
    }
    return runner.finish();
}
