// The joint analysis runs started from the joint specification dialogs.
#include "joint/joint.h"

int RunBondedJointLoadResponse()
{
    return 0;
}

int RunBondedJointFailure()
{
    return 0;
}

int RunMechJointAnalysis()
{
    return 0;
}
