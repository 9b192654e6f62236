// Bringing a laminate's derived data up to date after its formal lay-up
// changed: ply codes, layer stack, 2-D stiffness and lay-up text.
#include "editors/editors.h"

#include "laminate/laminate.h"
#include "store/store.h"

void UpdateLaminateAfterEdit(int flags)
{
    if (GetCurrentItem(IT_LAMINATE) == nullptr)
        return;
    if (flags & LAU_PLY_CODES)
        AssignPlyCodes((flags & LAU_CODES_BY_REFS) ? flags : flags | 0x40);
    if (flags & LAU_STACK)
        RebuildLaminateLayers(1, 0);
    if (flags & LAU_STIFFNESS) {
        if (CheckLaminatePlies(CheckPlyInPlaneConstants))
            LamCalc2DStiff(0.0);
        else
            SetStringVar(VRL_SMClassif, "-");
    }
    if (flags & LAU_LAYUP_TEXT)
        FormatLayupText();
}
