// The program entry: records where the program runs from, builds the store,
// and releases it again at the end of the run.
#include "startup/startup.h"
#include "store/store.h"

int main(int argc, char** argv)
{
    RecordApplicationPaths(argc > 0 ? argv[0] : nullptr);
    if (InitStore() != 0) {
        FreeStore();
        return 1;
    }
    ReadVariableDescriptions();
    FreeStore();
    return 0;
}
