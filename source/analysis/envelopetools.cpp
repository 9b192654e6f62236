// The envelope tools written in rules: the failure and design envelope and the
// envelope of carpet values.
#include "analysis/analysis.h"

#include "rules/rules.h"
#include "store/evaluators.h"

namespace {

long long RunEnvelopeTool(const char* ruleFile, const char* startFact)
{
    LoadClipsFile(ruleFile);
    return RunClipsTool(startFact);
}

} // namespace

long long RunFdEnvelopeTool()
{
    return RunEnvelopeTool("envfdctr.clp", "(tool-is fd-envelope)");
}

void EvalEnvelopeResults()
{
    RunFdEnvelopeTool();
}

long long RunCvEnvelopeTool()
{
    return RunEnvelopeTool("envcvctr.clp", "(tool-is cv-envelope)");
}
