// The result variables of a probabilistic run: the lists of laminate
// properties, strength allowables, load response and failure margins whose
// values each sample records.
#include "failure/failure.h"

#include <iterator>

namespace {

constexpr int LamPropertyVars[] = {VRL_E_x,   VRL_E_y,   VRL_nu_xy,   VRL_G_xy,    VRL_G_zx,   VRL_G_yz,  VRL_E_f_x,
                                   VRL_E_f_y, VRL_G_f_xy, VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_beta_y};

constexpr int ExpansionVars[] = {VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_beta_y};

constexpr int AllowableVars[] = {VRSA_nxt_FPF,  VRSA_nxc_FPF,  VRSA_nyt_FPF,  VRSA_nyc_FPF,  VRSA_nxyp_FPF,
                                 VRSA_nxyn_FPF, VRSA_qzxp_FPF, VRSA_qyzp_FPF, VRSA_mxp_FPF,  VRSA_mxn_FPF,
                                 VRSA_myp_FPF,  VRSA_myn_FPF,  VRSA_mxyp_FPF, VRSA_mxyn_FPF};

constexpr int LoadResponseVars[] = {VRL_eps_x,   VRL_eps_y,   VRL_eps_s,   VRL_kappa_x, VRL_kappa_y,
                                    VRL_kappa_s, VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};

constexpr int FailureVars[] = {VRL_RF, VRL_MS, VRL_invRF};

// Replaces the list of the tag by the variables and stores its length in the
// setting; returns the length.
template <size_t N>
int SetResultList(ProbAnalysisContext* context, int tag, const int (&vars)[N], int setting)
{
    ProbResultList(context, tag)->assign(std::begin(vars), std::end(vars));
    context->settings[setting] = static_cast<int>(N);
    return static_cast<int>(N);
}

}  // namespace

int ProbLamResultList(ProbAnalysisContext* context)
{
    if ((context->settings[PS_VAR_FILTER] & ~(PF_THERMAL | PF_MOISTURE)) == 0)
        return SetResultList(context, PT_LAM_RESULTS, ExpansionVars, PS_LAM_RESULTS);
    return SetResultList(context, PT_LAM_RESULTS, LamPropertyVars, PS_LAM_RESULTS);
}

int ProbAllowableResultList(ProbAnalysisContext* context)
{
    return SetResultList(context, PT_ALLOWABLE_RESULTS, AllowableVars, PS_ALLOWABLE_RESULTS);
}

int ProbLoadResultLists(ProbAnalysisContext* context)
{
    return SetResultList(context, PT_LOAD_RESULTS, LoadResponseVars, PS_LOAD_RESULTS) +
           SetResultList(context, PT_FAILURE_RESULTS, FailureVars, PS_FAILURE_RESULTS);
}
