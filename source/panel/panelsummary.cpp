// Two services of the panel analyses: the one-line summary of their options
// and mesh settings that the analysis dialogs show, and a cross-section made
// current with its properties computed.
#include "panel/panel.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "elmer/elmer.h"

#include <cstdio>

std::string PanelAnalysisSummaryText(int mode)
{
    std::string text;
    char line[128];
    if (mode == 0 || mode == 3) {
        FormatAnalysisOptionsText(text, mode, 0, 0);
        text += "\n";
    } else if (mode == 2) {
        std::snprintf(line, sizeof line, "FoS^v = %g; SF_g = %g;\n\n", GetDoubleVar(VRG_FoSv), GetDoubleVar(VRG_SF_g));
        text += line;
    } else {
        text += "\n\n";
    }
    std::snprintf(line, sizeof line, "Mesh: elem. on long side=%.0f;Aspect ratio=%.1f", GetPanelElementsOnLongSide(),
                  GetPanelAspectRatio());
    text += line;
    if (mode == 5 || mode == 6) {
        std::snprintf(line, sizeof line, ";Substeps=%d", GetNonlinearSubsteps());
        text += line;
    }
    return text;
}

void UpdatePanelAnalysisSummary(kvDialog* dialog, int mode)
{
    DlgSetLabelText(dialog, 100, PanelAnalysisSummaryText(mode).c_str());
}

int EnsureCrossSectionProperties(Handle section)
{
    if (section == nullptr)
        section = GetCurrentItem(IT_CROSSEC);
    if (section == nullptr || section->type != IT_CROSSEC)
        return 0;
    SetCurrentItem(section);
    ComputeCrossSectionProperties();
    return 1;
}
