#!/usr/bin/env python3
"""Builds source/store/txi_texts.def and data/korvan.txi from the English texts below.

The program compiles txi_texts.def in as the built-in text of every identifier
(the reference for the placeholders a text may hold) and ships korvan.txi as the
text file it reads at start-up; both come from the one table TEXTS, so they
always agree. The identifiers and their order come from source/store/txi.def.

The script checks what callers rely on: every identifier has exactly one text,
texts are one line without leading blanks, the placeholders are well formed,
the unit category names are distinct, and the laminate class and type texts
are not found inside each other where callers test for substrings.

Usage: txi_texts.py REPOSITORY_ROOT
"""
import re
import sys
from pathlib import Path

TXI_COUNT = 740


def group(prefix, rows):
    return [(prefix + suffix, text) for suffix, text in rows]


TEXTS = []

# ---- text codes of code variables --------------------------------------------
TEXTS += group("TXI_CODE_AP_", [
    ("A0", "None"),
    ("AWL", "Wet lay-up"),
    ("APL", "Prepreg lay-up"),
    ("ASL", "Spray lay-up"),
    ("AFW", "Filament winding"),
    ("ARM", "Resin transfer moulding"),
    ("APM", "Press moulding"),
    ("APU", "Pultrusion"),
    ("AO", "Other"),
    ("ACU", "Autoclave curing"),
])
TEXTS += group("TXI_CODE_LC_", [
    ("LCA", "Input form A"),
    ("LCB", "Input form B"),
])
TEXTS += group("TXI_CODE_LP_", [
    ("LPV", "Variable part"),
    ("LPC", "Constant part"),
])
TEXTS += group("TXI_CODE_LT_", [
    ("LAB", "No laminate load"),
    ("LF0", "In-plane forces, no curvature"),
    ("LFM", "Forces and moments"),
    ("LNS", "Normalized stresses"),
    ("LSC", "Strains and curvatures"),
])
TEXTS += group("TXI_CODE_ME_", [
    ("PI", "Isotropic"),
    ("PO", "Orthotropic"),
    ("P12", "Isotropic in the 1-2 plane"),
    ("P23", "Transversely isotropic (2-3 plane)"),
])
TEXTS += group("TXI_CODE_MO_", [
    ("SYMM_EVEN", "Symmetric, even"),
    ("SYMM_ODD", "Symmetric, odd"),
    ("ANTIS_BAL", "Antisymmetric, balanced"),
    ("REAL_LAYER", "Layer"),
    ("MULTIPLIER", "Multiplier"),
    ("BLOCK_START", "Group start"),
    ("BLOCK_END", "Group end"),
])
TEXTS += group("TXI_CODE_PH_", [
    ("PC", "Homogeneous core"),
    ("PCH", "Honeycomb core"),
    ("PCM", "Metal core"),
    ("PH", "Homogeneous"),
    ("PR", "Reinforced"),
    ("PA", "Adhesive"),
])
TEXTS += group("TXI_CODE_PT_", [
    ("NORMAL", "Normal"),
    ("FIBER", "Fiber"),
    ("MATRIX", "Matrix"),
    ("ALL", "All"),
])
TEXTS += group("TXI_CODE_PP_", [
    ("KG", "Price per kg"),
    ("M2", "Price per m²"),
    ("M3", "Price per m³"),
])
TEXTS += group("TXI_CODE_RE_", [
    ("R0", "None"),
    ("RU", "Unidirectional"),
    ("RUP", "Unidirectional prepreg"),
    ("RUT", "Unidirectional tape"),
    ("RWP", "Woven, plain weave"),
    ("RWT", "Woven, twill weave"),
    ("RWS", "Woven, satin weave"),
    ("RB", "Braided"),
    ("R3", "3D woven"),
    ("R3R", "3D reinforced (stitched)"),
    ("RMD", "Mat, discontinuous fibers"),
    ("RMC", "Mat, continuous fibers"),
    ("RO", "Other"),
])
TEXTS += group("TXI_CODE_CCF_", [
    ("NONE", "None"),
    ("HEXA", "Hexagonal"),
    ("UEXP", "Under-expanded"),
    ("OEXP", "Over-expanded"),
    ("FLEX", "Flex-core"),
    ("OTHE", "Other"),
])
TEXTS += group("TXI_CODE_SS_", [
    ("SFF", "Ultimate failure"),
    ("SF1", "First failure"),
    ("SLI", "Intact laminate"),
    ("SLD", "Degraded laminate"),
])
TEXTS += group("TXI_LAM_ROLE_", [
    ("CASE", "Case object"),
    ("VIRTUAL", "Virtual object"),
])
TEXTS += group("TXI_LAM_TYPE_", [
    ("NORMAL", "Normal laminate"),
    ("THETA", "Theta-laminate"),
    ("P", "P-laminate"),
    ("MS", "Metal sandwich"),
    ("ALL", "All"),
])
TEXTS += group("TXI_ENV_LPA_", [
    ("N_X", "N_x"),
    ("N_Y", "N_y"),
    ("N_XY", "N_xy"),
    ("M_X", "M_x"),
    ("M_Y", "M_y"),
    ("M_XY", "M_xy"),
    ("TEMP", "Temperature"),
    ("MOIS", "Moisture"),
])
TEXTS += group("TXI_ES_", [
    ("C", "C"),
    ("S", "S"),
    ("F", "F"),
])
TEXTS += group("TXI_ENV_ELT_", [
    ("FM", "Forces and moments"),
    ("FZ", "In-plane forces, no curvature"),
    ("NS", "Normalized stresses"),
    ("SC", "Strains and curvatures"),
])
TEXTS += group("TXI_ENV_T_", [
    ("FPF", "First ply failure (FPF)"),
    ("DLF", "Degraded laminate failure (DLF)"),
    ("FPFDLF", "FPF and DLF"),
    ("DFPF", "Design envelope, FPF"),
    ("DDLF", "Design envelope, DLF"),
    ("DFPFDLF", "Design envelope, FPF and DLF"),
    ("DDLFFPF", "Design envelope, DLF and FPF"),
])
TEXTS += group("TXI_ENV_P_", [
    ("NONE_LAM", "No parameter"),
    ("LAYER", "Layer orientation"),
    ("LOAD", "Load"),
    ("FC", "Failure criterion parameter"),
])
TEXTS += group("TXI_FEX_", [
    ("FINDEFAULT", "Default"),
    ("FIN2", "2 points per layer"),
    ("FIN3", "3 points per layer"),
    ("FULL", "Full integration"),
    ("GAUSS", "Gauss points"),
    ("GRID", "Grid points"),
    ("IDEFAULT", "Default"),
    ("REDUCED", "Reduced integration"),
    ("STRAIN", "Strain allowables"),
    ("STRESS", "Stress allowables"),
])
TEXTS += group("TXI_FF_", [
    ("HOFFMAN", "Hoffman"),
    ("MAX_STRAIN", "Maximum strain"),
    ("MAX_STRESS", "Maximum stress"),
    ("NONE", "None"),
    ("TSAI_HILL", "Tsai-Hill"),
    ("TSAI_WU", "Tsai-Wu"),
    ("MISES_HILL", "Mises-Hill"),
])

# ---- message formats and field captions (placeholders filled by the callers) --
TEXTS += group("TXI_FMT_", [
    ("ATLEAST", "Value must be at least %g"),
    ("AVAILABLE", "Available %s"),
    ("BADNUMBER", "'%s' is not a valid number"),
    ("CANNOTDIR", "Cannot create folder %s"),
    ("CANNOTMODYET", "%s cannot be modified yet"),
    ("CASEREADONLY", "Case %s is read-only"),
    ("CASES_IN", "Cases in %s"),
    ("COPYITEM", "Copy %s '%s'"),
    ("CREATEDIR", "Create folder"),
    ("DELETEITEM", "Delete %s '%s'?"),
    ("DENSITY", "Density (%s)"),
    ("ENTERDIR", "Enter a folder name in %s"),
    ("FIRSTSTR", "First failure stresses and strains"),
    ("FINALSTR", "Ultimate stresses and strains"),
    ("FX_ANGLE1", "Angle 1 (%s)"),
    ("FX_ANGLE2", "Angle 2 (%s)"),
    ("FX_MASS", "Non-structural mass (%s)"),
    ("FX_REFDIST", "Reference distance (%s)"),
    ("FX_SHEARSTRESS", "Bond shear stress (%s)"),
    ("FX_TEMP", "Temperature (%s)"),
    ("FX_Z1", "Z1 (%s)"),
    ("FX_Z2", "Z2 (%s)"),
    ("IN_CASE", "%s in case %s"),
    ("ITEMINUSE", "%s '%s' already exists; choose another name"),
    ("LAMINATEUSES", "Laminate '%s' uses %s '%s'"),
    ("LAMINATEUSESMOD", "Laminate '%s' uses the modified %s '%s'"),
    ("LINTSTR", "Intact laminate stresses and strains"),
    ("LDEGSTR", "Degraded laminate stresses and strains"),
    ("MASSPERUNIT", "Mass per unit area (%s)"),
    ("DELTA_P_CURE", "Cure pressure (%s)"),
    ("T_CURE", "Cure temperature (%s)"),
    ("DELTA_P_VACUUM", "Vacuum (%s)"),
    ("MODIFIED", "Modified: %s"),
    ("MODULI", "Moduli (%s)"),
    ("MOISTURE", "Moisture content m_s (%s)"),
    ("MOISTUREEX", "Moisture expansion coefficients (%s)"),
    ("MUSTCLOSE", "Close the %s analysis first"),
    ("NOITEMS", "No %s in this case"),
    ("NOSENSE1", "Inadmissible constants: E_1/E_2 - nu_12² must be greater than 0"),
    ("NOSENSE2", "Inadmissible constants: E_1/E_3 - nu_13² must be greater than 0"),
    ("NOSENSE3", "Inadmissible constants: E_2/E_3 - nu_23² must be greater than 0"),
    ("NOSENSE4", "Inadmissible constants: the compliance matrix is not positive definite"),
    ("OUT_OF_RANGE", "Value must be between %g and %g %s"),
    ("PRES_MIN", "Minimum pressure (%s)"),
    ("PRES_MAX", "Maximum pressure (%s)"),
    ("PRICEPERUNIT", "Price per unit (%s)"),
    ("REFMOISTURE", "Reference moisture content (%s)"),
    ("REFTEMPERATURE", "Reference temperature (%s)"),
    ("REPLACE", "Replace %s '%s'?"),
    ("REPLACEWITH", "Replace %s '%s' with '%s'?"),
    ("SAVECHANGES", "Save the changes to the current case?"),
    ("SELECTED", "Selected %s"),
    ("STRAINS", "Strains (%s)"),
    ("STRESSES", "Stresses (%s)"),
    ("TCELL", "Cell diameter (%s)"),
    ("TEMP", "Temperature T_s (%s)"),
    ("TEMP_MIN", "Minimum temperature (%s)"),
    ("TEMP_MAX", "Maximum temperature (%s)"),
    ("THICKNESS", "Thickness (%s)"),
    ("THERMALEX", "Thermal expansion coefficients (%s)"),
    ("TWALL", "Cell wall thickness (%s)"),
    ("VERSION", "Version %s"),
])

# ---- general messages and labels ------------------------------------------------
TEXTS += group("TXI_GEN_", [
    ("COMPANY", "Company cases in %s"),
    ("DATAMARK_NO", "-"),
    ("DATAMARK_YES", "*"),
    ("DIFFERENTIATE_IGNORED", "Differentiation is ignored for curves on two y axes"),
    ("FEXPORT_FILE", "fexport.txt"),
    ("GENERAL", "Data bank cases in %s"),
    ("INVALID_CONTROL_DATA", "Invalid control data"),
    ("INVALID_TO", "The To value must differ from the From value"),
    ("INVALID_PLYANGLE", "The angle must lie between -90 and 90 degrees"),
    ("INVALID_PLYANGLE1", "The angle is outside the allowed range"),
    ("INVALID_SELECTION", "Invalid selection"),
    ("INVALID_STEP", "The step must not be 0 and not larger than the range"),
    ("MAKE_SELECTION", "Make a selection first"),
    ("MAKEONESELECTION", "Select exactly one item"),
    ("MALLOC_FAILED", "Out of memory"),
    ("MULTIPLIERMISSING", "Enter a multiplier"),
    ("MULTIPLIER_TOO_SMALL", "The multiplier must be greater than 1"),
    ("MULT_LEV_NOT_EXPAND", "Nested groups cannot be expanded"),
    ("NEED_ID", "An identification must be given"),
    ("NEED_PLY", "Select a ply first"),
    ("NEED_PLYANGLE", "Enter a ply angle"),
    ("NEED_THICKNESS", "Enter a thickness"),
    ("NOLOADCHANGE", "Changing the load type resets all load components. Continue?"),
    ("NO_LAYERS_IN_LAMINATE", "The laminate has no layers"),
    ("NO_PLOT_DATA_DEFINED", "No plot data defined"),
    ("NO_RESULT_MACROS", "No result macros found for this analysis"),
    ("PHYSICAL_CHANGE", "Changing the physical type removes data that does not apply to the new type. Continue?"),
    ("PLOT_TYPE_UNDEFINED", "Plot type undefined"),
    ("PLYTYPE_CHANGE", "Changing the mechanical behavior overwrites dependent constants. Continue?"),
    ("READONLY", "Read-only"),
    ("READING_MACROS", "Reading result macros"),
    ("TOO_MANY_PLOT_TYPES", "A plot can show at most two quantities"),
    ("ONE_PLOT_TYPE_IN_GRAPH", "A polar plot can show only one quantity"),
    ("UNTITLED", "Untitled"),
    ("UNDEFINED_DATA", "The plot data are undefined"),
    ("VERSION_CONFLICT", "The case file was written by a newer version of the program; only its case section is read"),
    ("SELECT_SOMETHING", "Select at least one object"),
    ("SELECT_ONLY_ONE", "Select a single object for the variable or the parameter"),
    ("MCRITERION_DISABLED", "Multiple failure criteria are switched off"),
    ("VALUE_NEEDED", "A value is needed"),
    ("INPLANESSMISS", "In-plane stresses or strains are missing"),
    ("NO_STR_VALUES", "No strength values defined"),
])
TEXTS += group("TXI_HELP_", [
    ("HISTORY", "History"),
    ("HOME", "Home"),
    ("NEXT", "Next"),
    ("PREV", "Back"),
    ("PREFIX", "Korvan Help"),
])

# ---- item type captions (singular, plural) --------------------------------------
TEXTS += group("TXI_ITEM_", [
    ("BEAM", "Beam"),
    ("BEAMS", "Beams"),
    ("BEAMLOAD", "Beam load and BC"),
    ("BEAMLOADS", "Beam loads and BCs"),
    ("CASE", "Case"),
    ("CASES", "Cases"),
    ("FIBER", "Fiber"),
    ("FIBERS", "Fibers"),
    ("JOINT", "Bonded joint"),
    ("JOINTS", "Bonded joints"),
    ("JOINTLOAD", "Bonded joint load"),
    ("JOINTLOADS", "Bonded joint loads"),
    ("MJOINT", "Mechanical joint"),
    ("MJOINTS", "Mechanical joints"),
    ("CYLSHELL", "Cylindrical shell"),
    ("CYLSHELLS", "Cylindrical shells"),
    ("CYLBCOND", "Cyl. shell boundary condition"),
    ("CYLBCONDS", "Cyl. shell boundary conditions"),
    ("FEALOAD", "FE analysis load"),
    ("FEALOADS", "FE analysis loads"),
    ("CYLLOAD", "Cyl. shell load"),
    ("CYLLOADS", "Cyl. shell loads"),
    ("CPLATE", "Panel"),
    ("CPLATES", "Panels"),
    ("CPLATEBCOND", "Panel boundary condition"),
    ("CPLATEBCONDS", "Panel boundary conditions"),
    ("LAMINATE", "Laminate"),
    ("THETA_LAMINATE", "Theta-laminate"),
    ("THETA_LAMINATES", "Theta-laminates"),
    ("P_LAMINATE", "P-laminate"),
    ("P_LAMINATES", "P-laminates"),
    ("MS_LAMINATE", "Metal sandwich"),
    ("MS_LAMINATES", "Metal sandwiches"),
    ("LAMINATES", "Laminates"),
    ("LOADING", "Laminate load"),
    ("LOADINGS", "Laminate loads"),
    ("MATRIX", "Matrix material"),
    ("MATRICES", "Matrix materials"),
    ("NPANEL", "Unstiffened panel"),
    ("NPANELS", "Unstiffened panels"),
    ("PANEL", "Stiffened panel"),
    ("PANELS", "Stiffened panels"),
    ("PLY", "Ply"),
    ("PLIES", "Plies"),
    ("PLATE", "Plate"),
    ("PLATES", "Plates"),
    ("PLATELOAD", "Panel load"),
    ("PLATELOADS", "Panel loads"),
    ("RESULT", "Result"),
    ("RESULTS", "Results"),
    ("DESIGN_SPEC", "Design specification"),
    ("DESIGN_SPECS", "Design specifications"),
    ("CROSSEC", "Beam/stiffener cross section"),
    ("CROSSECS", "Beam/stiffener cross sections"),
    ("FEIMPORT", "FE import set"),
    ("FEIMPORTS", "FE import sets"),
    ("OPENCELL", "Open cell structure"),
    ("OPENCELL_UNIT", "Open cell unit"),
    ("OPENCELL_UNITS", "Open cell units"),
    ("OPENCELL_PANEL", "Open cell panel"),
    ("OPENCELL_PANELS", "Open cell panels"),
    ("OPENCELL_LOAD", "Open cell load"),
    ("OPENCELL_LOADS", "Open cell loads"),
    ("OPENCELL_BCOND", "Open cell boundary condition"),
    ("OPENCELL_BCONDS", "Open cell boundary conditions"),
    ("DELAM", "Delamination"),
    ("DELAMS", "Delaminations"),
    ("DELAM_BCOND", "Delamination boundary condition"),
    ("DELAM_BCONDS", "Delamination boundary conditions"),
    ("DELAM_LOAD", "Delamination load"),
    ("DELAM_LOADS", "Delamination loads"),
])

# ---- analysis, structure and joint codes ----------------------------------------
TEXTS += group("TXI_AT_", [
    ("LOADRESPONSE", "Load response"),
    ("FAILURE", "Failure"),
    ("BUCKLING_LRSP", "Buckling, load response"),
    ("BUCKLING_FPF", "Buckling, first ply failure"),
    ("NATFREQ", "Natural frequencies"),
    ("NONLINEAR_LRSP", "Nonlinear load response"),
    ("NONLINEAR_FAIL", "Nonlinear failure"),
])
TEXTS += group("TXI_CS_", [
    ("NONE", "None"),
    ("RCTSOLID", "Solid rectangle (laminate/sandwich)"),
    ("RDTUBE", "Circular tube"),
    ("ELLIPSE", "Elliptic tube"),
    ("RCTTUBE", "Rectangular tube"),
    ("ISECTION", "I-section"),
])
TEXTS += group("TXI_ST_", [
    ("T", "T-stiffener"),
    ("I", "I-stiffener"),
    ("C", "C-stiffener"),
    ("Z", "Z-stiffener"),
    ("HAT_B", "Hat stiffener, bonded"),
    ("HAT_I", "Hat stiffener, integral"),
])
TEXTS += group("TXI_BBC_", [
    ("CC", "Clamped - clamped"),
    ("SS", "Simply supported - simply supported"),
    ("CS", "Clamped - simply supported"),
    ("CF", "Clamped - free"),
])
TEXTS += group("TXI_BLT_", [
    ("TRANSVERSE", "Transverse"),
    ("AXIAL", "Axial"),
    ("POINT", "Point load"),
    ("DISTRIBUTED", "Distributed load"),
    ("MOMENT", "Moment"),
    ("NOLOAD", "No load"),
])
TEXTS += group("TXI_BALT_", [
    ("FORCE", "Force"),
    ("DISPLACEMENT", "Displacement"),
    ("STRAIN", "Strain"),
])
TEXTS += group("TXI_ASM_", [
    ("LINEAR", "Linear"),
    ("NONLINEAR", "Nonlinear"),
])
TEXTS += group("TXI_ARM_", [
    ("PLATE", "Plate model"),
    ("BEAM", "Beam model"),
])
TEXTS += group("TXI_JT_", [
    ("SINGLELAP", "Single lap"),
    ("SINGLESTRAP", "Single strap"),
    ("DOUBLELAP", "Double lap"),
    ("DOUBLESTRAP", "Double strap"),
    ("SINGLESCARF", "Single scarf"),
    ("DOUBLESCARF", "Double scarf"),
    ("BONDEDDOUBLER", "Bonded doubler"),
])
TEXTS += group("TXI_JLT_", [
    ("BC1", "Clamped - clamped"),
    ("BC2", "Simply supported - simply supported"),
    ("BC3", "Clamped - free"),
])

# ---- laminate classification --------------------------------------------------------
TEXTS += group("TXI_LAM_ABBR_", [
    ("ANTISYMM_BAL", "AB"),
    ("SYMM_EVEN", "S"),
    ("SYMM_ODD", "SO"),
])
TEXTS += group("TXI_LAM_CLASS_", [
    ("ASY", "Antisymmetric"),
    ("BAL", "Balanced"),
    ("CRS", "Cross-ply"),
    ("GEN", "General"),
    ("SYM", "Symmetric"),
    ("USY", "Unsymmetric"),
])
TEXTS += group("TXI_LAM_TYPE_", [
    ("HOMOCORE", "Homogeneous core"),
    ("ADHESIVE", "Adhesive"),
    ("HOMOGENEOUS", "Homogeneous"),
    ("HONEYCORE", "Honeycomb core"),
    ("MIXED", "Mixed"),
    ("METALCORE", "Metal core"),
    ("REINFORCED", "Reinforced"),
    ("SANDWICH", "Sandwich"),
    ("SOLID", "Solid"),
])
TEXTS += group("TXI_FEI_TYPE_", [
    ("ABAQUS", "ABAQUS"),
    ("ANSYS", "ANSYS"),
    ("ENHANSYS", "ANSYS text table"),
    ("NASTRAN", "NASTRAN"),
    ("LAMINATEMODELER", "Laminate Modeler"),
    ("IDEAS", "I-DEAS"),
    ("ELMER_POST", "Elmer post-processing"),
    ("ELMER_RESULT", "Elmer results"),
    ("ELMER_PREVIEW", "Elmer preview"),
    ("ANSYS_ACP", "ANSYS ACP"),
    ("RAVELINX", "Ravelinx"),
    ("ONDRAVELIX", "Ondravelix"),
    ("CPV", "Composite pressure vessel"),
])
TEXTS += group("TXI_LOAD_", [
    ("CONSTANT", "(constant part)"),
    ("FORCE0", "In-plane forces, no curvature"),
    ("FORCEMOM", "Forces and moments"),
    ("INP_FLEX", "Flexible input"),
    ("INP_FORCEMOM", "Forces and moments input"),
    ("INP_NORM", "Normalized stresses input"),
    ("INP_XYZBAR", "Input in x, y, z components"),
    ("IN_USE", "%s uses load '%s'"),
    ("NEED_REF", "A reference laminate is needed"),
    ("NORMALIZED", "Normalized stresses"),
    ("NOT_APPLIC", "%s: load '%s' is left out"),
    ("STRAINS", "Strains and curvatures"),
    ("VARIABLE", "(variable part)"),
])

# ---- menu entries -------------------------------------------------------------------
TEXTS += group("TXI_MENU_", [
    ("ABOUT", "About Korvan..."),
    ("ANSYS", "ANSYS..."),
    ("ANSYS_ACP", "ANSYS ACP..."),
    ("ANSYS_ACP_SA", "ANSYS ACP (stand-alone)..."),
    ("ANSYS_WB", "ANSYS Workbench..."),
    ("RAVELINX", "Ravelinx..."),
    ("DRAVENTIS", "Draventis..."),
    ("RADTHERM", "RadTherm..."),
    ("ASKA", "ASKA..."),
    ("ABAQUS", "ABAQUS..."),
    ("ANALYZE", "Analyze"),
    ("AOPTIONS", "Analysis options..."),
    ("CASEINFO", "Case info"),
    ("CASECOMMENT", "Case comment..."),
    ("CLOSE", "Close"),
    ("COPYCLIPBOARD", "Copy picture"),
    ("TXTCOPYCLIPBOARD", "Copy text"),
    ("COPYFROM", "Copy from case..."),
    ("COPYTO", "Copy to case..."),
    ("COPY", "Duplicate"),
    ("CPV", "Composite pressure vessel..."),
    ("DELETE", "Delete..."),
    ("USER_EXT_MOD", "User variables..."),
    ("BROWSE", "Browse..."),
    ("DESIGNG", "Design guide"),
    ("EDIT", "Edit"),
    ("EXIT", "Exit"),
    ("EXPERT_EVALUATE_LAM", "Evaluate laminate..."),
    ("EXPERT_CREATE_LAM", "Create laminate..."),
    ("IMPORT", "Import"),
    ("IMPORT_OTHER", "Other FE results..."),
    ("EXPORT", "Export"),
    ("FILE", "File"),
    ("HELP", "Help"),
    ("HELPHELP", "Using help"),
    ("HOPTIONS", "Help options..."),
    ("ONDRAVELIX", "Ondravelix..."),
    ("APPOPTIONS", "Application options..."),
    ("IDEAS", "I-DEAS..."),
    ("GETTING_STARTED", "Getting started"),
    ("GLOSSARY", "Glossary"),
    ("GO", "Go"),
    ("LAM_2D_BEHAVIOR", "2.5D behavior..."),
    ("LAM_2D_BEHAVIOR_SEN", "Sensitivity"),
    ("LAM_2D_BEHAVIOR_SEN_PLY", "Sensitivity to ply properties..."),
    ("LAM_2D_BEHAVIOR_SEN_LOR", "Sensitivity to layer orientations..."),
    ("LAM_NOTCHED", "Notched laminate..."),
    ("LAM_LAYERDROPOFF", "Layer drop-off..."),
    ("LAM_LOAD_RSP", "Load response/failure..."),
    ("LAM_STRENGTH", "Strength..."),
    ("LAM_FE_SOLVE", "Free edge..."),
    ("LAM_FE_POSTPR", "FE post-processing..."),
    ("LAM_PROBABILISTIC", "2.5D probabilistic..."),
    ("LAM_STR_PROBAB", "Strength probabilistic..."),
    ("LAM_LRSP_PROBAB", "Load response probabilistic..."),
    ("LAM_FPF", "First ply failure..."),
    ("LAM_FPF_SEN", "FPF sensitivity"),
    ("LAM_FPF_SEN_PLY", "FPF sensitivity to ply properties..."),
    ("LAM_FPF_SEN_LOR", "FPF sensitivity to layer orientations..."),
    ("LAM_ENV", "Envelopes"),
    ("LAM_ENV_FD", "Failure/design envelopes..."),
    ("LAM_ENV_CV", "Envelope curves..."),
    ("LAM_MOISTDIFF", "Moisture diffusion..."),
    ("CYL_LRSP", "Load response..."),
    ("CYL_NFREQ", "Natural frequencies..."),
    ("CYL_BUCK", "Buckling..."),
    ("CYL_NONLIN", "Nonlinear analysis..."),
    ("OC_BP_PROP", "Beam/plate properties..."),
    ("MAINW", "Main window"),
    ("MODIFY", "Modify..."),
    ("NASTRAN", "NASTRAN..."),
    ("NISA", "NISA..."),
    ("LAMINATEMODELER", "Laminate Modeler..."),
    ("LSDYNA", "LS-DYNA..."),
    ("NEW", "New"),
    ("NEW_MS", "New metal sandwich..."),
    ("OPEN", "Open..."),
    ("OPTIONS", "Options"),
    ("WINDOW", "Window"),
    ("PINUP", "Pin up"),
    ("FIBER_MICROMECH", "Fiber/matrix micromechanics..."),
    ("BJOINT_LOADRESP", "Load response/failure..."),
    ("MJOINT_LOADRESP", "Load response/failure..."),
    ("FEI_DP_FPF", "Data point analysis..."),
    ("FEI_SET_FPF", "FE post-processing..."),
    ("CS_PROPERTIES", "Cross section properties..."),
    ("CS_TLOAD", "Beam under transverse load..."),
    ("CS_ALOAD", "Beam under axial load..."),
    ("CS_NFREQ", "Beam natural frequencies..."),
    ("PLATE_TLOAD", "Plate under transverse load..."),
    ("PLATE_ILOAD", "Plate under in-plane load..."),
    ("PLATE_NATFREQ", "Plate natural frequencies..."),
    ("PLY_2D_BEHAVIOR", "2/3D behavior..."),
    ("PLY_CARPET_PLOT", "Carpet plots..."),
    ("PLY_3D_BEHAVIOR", "3D behavior..."),
    ("PRINT", "Print..."),
    ("SEARCH", "Search..."),
    ("PRINTSETUP", "Print setup..."),
    ("RERUN_BATCH", "Rerun batch"),
    ("RUN_BATCH", "Run batch..."),
    ("ROPTIONS", "Display options..."),
    ("FOPTIONS", "FE export units..."),
    ("DOPTIONS", "Option defaults..."),
    ("RESOURCES", "Preferences..."),
    ("SAVE_XML", "Save as XML..."),
    ("SAVE", "Save"),
    ("SAVEAS", "Save as..."),
    ("EXPORTXML", "Export as XML..."),
    ("IMPORTXML", "Import XML..."),
    ("SEPARATOR", "--"),
    ("RECENTCASES", "Recent cases"),
    ("SORT", "Sort..."),
    ("SYMBOLS", "Symbols"),
    ("TOOLS", "Tools"),
    ("TOPIC", "Help topics"),
    ("TYPE", "Type"),
    ("UNITS", "Units..."),
    ("USERG", "User's guide"),
    ("VIEW", "View"),
    ("VIEW_NORMAL", "Normal laminates"),
    ("VIEW_THETA", "Theta-laminates"),
    ("VIEW_PLAM", "P-laminates"),
    ("ARRANGE", "Arrange"),
    ("SCENARIO", "Scenario"),
    ("TILE_H", "Tile horizontally"),
    ("TILE_V", "Tile vertically"),
    ("TILE_12", "Scenario layout"),
    ("CASEENVIRON", "Case environment..."),
    ("PYTHON_SCRIPTING", "Python scripting"),
    ("DELAM", "Delamination..."),
])
TEXTS += group("TXI_PLY_", [
    ("SEL_NONE", "None"),
    ("SEL_PLYID", "Ply identification"),
    ("SEL_PLYORI", "Ply orientation"),
])
TEXTS += group("TXI_TITLE_", [
    ("COMPOSITION", "Composition"),
    ("ENG_CONST", "Engineering constants"),
    ("EXP_COEFF", "Expansion coefficients"),
    ("THERMAL_CON", "Thermal conductivity"),
    ("IDENTIFICATION", "Identification"),
    ("SELECTDATA", "Select data"),
    ("SELECTOBJECT", "Select objects"),
    ("SELECTLOAD", "Select loads"),
])

# ---- unit category names (the units dialog finds a category by its name) --------------
TEXTS += group("TXI_UNIT_", [
    ("AREA", "Area"),
    ("BEAMAXSTF", "Beam axial stiffness"),
    ("BEAMBENDSTF", "Beam bending stiffness"),
    ("BEAMSHEARSTF", "Beam shear stiffness"),
    ("CURRENCY", "Currency"),
    ("CURVATURE", "Curvature"),
    ("DENSITY", "Density"),
    ("DIFFUS_D", "Moisture diffusivity"),
    ("DIFFUS_E", "Diffusion activation energy"),
    ("DIRECTION", "Directionality"),
    ("DISPLACEMENT", "Displacement"),
    ("FIBERVOL", "Fiber volume content"),
    ("FORCE", "Force"),
    ("FORCE_LAM", "Force per unit length"),
    ("FREQUENCY", "Frequency"),
    ("INPUT", "Input"),
    ("LAMCOMPL", "Laminate compliance"),
    ("LAMCOMPLN", "Laminate compliance, normalized"),
    ("LAMSTIFF", "Laminate stiffness"),
    ("LAMSTIFFN", "Laminate stiffness, normalized"),
    ("LENGTH", "Length"),
    ("LSTRAIN", "Laminate strain"),
    ("LSTRESS", "Laminate stress"),
    ("MASSULEN", "Mass per unit length"),
    ("MASSUNIT", "Mass per unit area"),
    ("MODULUS", "Modulus"),
    ("MOISTURE", "Moisture content"),
    ("MOISTUREEX", "Moisture expansion"),
    ("MOISTUREEX_C", "Moisture curvature"),
    ("MOISTURESTR", "Moisture stress"),
    ("MOMENT", "Moment"),
    ("MOMENT_LAM", "Moment per unit length"),
    ("MS", "Margin of safety"),
    ("MASS", "Mass"),
    ("PLYCOMPL", "Ply compliance"),
    ("PLYSTIFF", "Ply stiffness"),
    ("POISSON", "Poisson's ratio"),
    ("PREFERENCE", "Preference"),
    ("PRESSURE", "Pressure"),
    ("PRESSURELOAD", "Pressure load"),
    ("PRICEUNIT", "Price unit"),
    ("RF", "Reserve factor"),
    ("ROTATION", "Rotation"),
    ("SHEARCF", "Shear correction factor"),
    ("STRAIN", "Strain allowable"),
    ("STRESS", "Stress allowable"),
    ("TEMPERATURE", "Temperature"),
    ("THERMAL_CON", "Thermal conductivity"),
    ("THERMALEX", "Thermal expansion"),
    ("THERMALEX_C", "Thermal curvature"),
    ("THERMALSTR", "Thermal stress"),
    ("THICKNESS", "Thickness"),
    ("TIME", "Time"),
    ("VACUUM", "Vacuum"),
    ("AREAPRICE", "Price per area"),
    ("MASSPRICE", "Price per mass"),
    ("VOLUMEPRICE", "Price per volume"),
])
TEXTS += group("TXI_AOPT_", [
    ("FIRSTFAILURE", "First failure"),
    ("LIMIT", "Limit load"),
    ("TOPBOTTOM", "stresses at layer top and bottom"),
    ("MIDPLANE", "stresses at layer mid-planes"),
    ("MULTIPLECRIT", "Multiple failure criteria"),
])
TEXTS += group("TXI_RCLA_", [
    ("INFINITE", "Infinite"),
    ("UNDEFINED", "Undefined"),
    ("RFCRITICAL", "Critical"),
])

# ---- notes on missing input data --------------------------------------------------------
TEXTS += group("TXI_MIPD_", [
    ("PLY2D", "In-plane engineering constants (E_1, E_2, G_12, nu_12)"),
    ("PLYOOP", "Out-of-plane constants (E_3, G_31, G_23)"),
    ("PLYOOPG", "Out-of-plane shear moduli (G_31, G_23)"),
    ("PLYOOPE", "Out-of-plane modulus E_3"),
    ("PLYOOPNU", "Out-of-plane Poisson's ratios (nu_13, nu_23)"),
    ("PLYDOFF", "Core constants for layer drop-off (E_3, nu_13)"),
    ("PLYOOPSH", "Out-of-plane shear allowables (R, Q)"),
    ("PLY2DTHERM", "Thermal expansion coefficients (alpha_1, alpha_2)"),
    ("PLY2DMOIST", "Moisture expansion coefficients (beta_1, beta_2)"),
    ("PLY2DX", "First failure allowables"),
    ("PLY2DDX", "Ultimate allowables"),
    ("PLYTEMPLIMIT", "Operating temperature limits"),
    ("PLYPRESSLIMIT", "Operating pressure limits"),
    ("APPLICABILITY", "Applicability (processing data)"),
    ("PLYDENSITY", "Density or mass per unit area"),
    ("PLYPRICE", "Price"),
    ("LAMREFTEMP", "Reference temperature of the laminate"),
    ("LAMREFMOIST", "Reference moisture content of the laminate"),
    ("LAMPLYFAIL", "Plies with missing data:"),
    ("HEADER", "NOTE: the following data are missing and cannot be used by this analysis:"),
    ("FIB2D", "Fiber engineering constants (E_l, E_t, G_lt, nu_lt)"),
    ("MAT2D", "Matrix engineering constants (E, G, nu)"),
    ("PLYXTC", "Allowables in fiber direction (X_t, X_c)"),
    ("PLYUXTC", "Ultimate allowables in fiber direction (X_t, X_c)"),
    ("PLYDIFF", "Moisture diffusion constants"),
    ("MXMCONT", "Maximum moisture content"),
    ("THMCOND", "Through-thickness thermal conductivity (lambda_3)"),
    ("PLYFT", "Fracture toughness (G_IC, G_IIC, G_IIIC, mixed-mode parameter)"),
    ("LAMFT", "Fracture toughness of the ply interfaces"),
])

# ---- failure modes (the metal sandwich modes take the position suffix) --------------------
TEXTS += group("TXI_FMODE_", [
    ("TENS", "Tension"),
    ("COMP", "Compression"),
    ("TENS_1", "Fiber tension"),
    ("TENS_2", "Matrix tension"),
    ("COMP_1", "Fiber compression"),
    ("COMP_2", "Matrix compression"),
    ("SHEAR", "Shear"),
    ("WR_TOP", "Wrinkling of the top face"),
    ("WR_BOT", "Wrinkling of the bottom face"),
    ("WR_TOP2", "Top face"),
    ("WR_BOT2", "Bottom face"),
    ("WR_NO", "No wrinkling"),
    ("MS_CYT", "Core yielding at the top %s"),
    ("MS_CYM", "Core yielding in the web %s"),
    ("MS_CYB", "Core yielding at the bottom %s"),
    ("MS_BFT", "Top face buckling %s"),
    ("MS_BFB", "Bottom face buckling %s"),
    ("MS_WB", "Web buckling %s"),
    ("MS_YT", "Top face yielding %s"),
    ("MS_YB", "Bottom face yielding %s"),
    ("FFLNGT", "Foot flange failure"),
    ("FFLNGB", "Cap flange failure"),
    ("BFB", "Foot flange buckling"),
    ("BFT", "Cap flange buckling"),
    ("ILS", "Interlaminar shear"),
    ("INTFDESC", "Interface %d (%g°%s/%g°%s)"),
    ("INTFDES2", "%d(%g%s/%g%s)"),
])
TEXTS += group("TXI_MJ_FMODE_", [
    ("BEAR", "Bearing"),
    ("BSHEAR", "Fastener shear"),
    ("SHEAR", "Shear-out"),
    ("TSHEAR", "Fastener tension and shear"),
    ("TENS", "Net-section tension"),
    ("COMP", "Net-section compression"),
    ("UNDEF", "Undefined"),
])
TEXTS += group("TXI_PLT_", [
    ("POINT", "Point load"),
    ("LINEX", "Line load, x-dir"),
    ("LINEY", "Line load, y-dir"),
    ("PRESSURE", "Pressure load"),
])
TEXTS += group("TXI_MENU_", [
    ("SCALING", "Scaling"),
    ("EXPORT_EXCEL", "Export to spreadsheet..."),
    ("MS_HELP", "Metal sandwich help"),
    ("MOPTIONS", "Macro options..."),
])
TEXTS += group("TXI_PEST_", [
    ("FULL", "Full model"),
    ("HALF", "Half model"),
])
TEXTS += [("TXI_VIEW_LOADS", "Show loads")]
TEXTS += group("TXI_DEFORMATION_", [
    ("0", "No deformation"),
    ("1", "Deformation x 1"),
    ("10", "Deformation x 10"),
    ("100", "Deformation x 100"),
    ("1000", "Deformation x 1000"),
    ("10000", "Deformation x 10000"),
])
TEXTS += group("TXI_VIEW_", [
    ("ANGLE_1", "Front view"),
    ("ANGLE_2", "Top view"),
    ("ANGLE_3", "Side view"),
    ("ANGLE_4", "Isometric view"),
])
TEXTS += [("TXI_GRAPH_CONTROLS", "Graph controls")]
TEXTS += group("TXI_PT_", [
    ("NORMAL", "Unstiffened"),
    ("STIFFENED", "Stiffened"),
])
TEXTS += group("TXI_MS_CORE_", [
    ("I", "I-core"),
    ("O", "O-core"),
    ("V", "V-core"),
    ("C", "C-core"),
    ("Z", "Z-core"),
])
TEXTS += [
    ("TXI_NORMAL", "Normal"),
    ("TXI_LOGNORMAL", "Log-normal"),
    ("TXI_WEIBULL", "Weibull"),
    ("TXI_EVD", "Extreme value"),
]
TEXTS += group("TXI_FFPARA_", [
    ("TWF12", "Tsai-Wu F_12*"),
    ("PTIIC", "Puck p⊥∥(-)"),
    ("PTIIt", "Puck p⊥∥(+)"),
    ("PTTc", "Puck p⊥⊥(-)"),
    ("PTTt", "Puck p⊥⊥(+)"),
    ("PM", "Puck m"),
    ("PS", "Puck s"),
])
TEXTS += group("TXI_KEY_", [
    ("CARBON", "Carbon"),
    ("OTHER", "Other"),
])
TEXTS += group("TXI_BC_", [
    ("CYLINDER", "Cylinder"),
    ("CPLATE", "Panel"),
    ("OPENCELL", "Open cell"),
    ("DELAMINATION", "Delamination"),
])
TEXTS += group("TXI_CSH_", [
    ("NORMAL", "Unstiffened"),
    ("AXIAL", "Axial stiffeners"),
    ("RADIAL", "Ring stiffeners"),
    ("BOTH", "Axial and ring stiffeners"),
])
TEXTS += group("TXI_CUR_", [
    ("NA", "(none)"),
    ("EUR", "EUR - Euro"),
    ("USD", "USD - US dollar"),
    ("GBP", "GBP - Pound sterling"),
    ("AUD", "AUD - Australian dollar"),
    ("BGN", "BGN - Bulgarian lev"),
    ("BRL", "BRL - Brazilian real"),
    ("CAD", "CAD - Canadian dollar"),
    ("CHF", "CHF - Swiss franc"),
    ("CNY", "CNY - Chinese yuan"),
    ("CZK", "CZK - Czech koruna"),
    ("DKK", "DKK - Danish krone"),
    ("HKD", "HKD - Hong Kong dollar"),
    ("HRK", "HRK - Croatian kuna"),
    ("HUF", "HUF - Hungarian forint"),
    ("IDR", "IDR - Indonesian rupiah"),
    ("ILS", "ILS - Israeli shekel"),
    ("INR", "INR - Indian rupee"),
    ("JPY", "JPY - Japanese yen"),
    ("KRW", "KRW - South Korean won"),
    ("LTL", "LTL - Lithuanian litas"),
    ("LVL", "LVL - Latvian lats"),
    ("MXN", "MXN - Mexican peso"),
    ("MYR", "MYR - Malaysian ringgit"),
    ("NOK", "NOK - Norwegian krone"),
    ("NZD", "NZD - New Zealand dollar"),
    ("PHP", "PHP - Philippine peso"),
    ("PLN", "PLN - Polish zloty"),
    ("RON", "RON - Romanian leu"),
    ("RUB", "RUB - Russian ruble"),
    ("SEK", "SEK - Swedish krona"),
    ("SGD", "SGD - Singapore dollar"),
    ("THB", "THB - Thai baht"),
    ("TRY", "TRY - Turkish lira"),
    ("ZAR", "ZAR - South African rand"),
])

# The placeholders of a printf format: flags, width, precision, length, conversion.
CONVERSION = re.compile(r"%(%|[-+ #0']*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|q|j|z|Z|t)?([diouxXeEfFgGaAcsp]))")

# Texts in which callers look for other texts (substring tests), in groups whose
# members must not contain one another.
SUBSTRING_GROUPS = [
    ["TXI_LAM_CLASS_ASY", "TXI_LAM_CLASS_BAL", "TXI_LAM_CLASS_CRS",
     "TXI_LAM_CLASS_GEN", "TXI_LAM_CLASS_SYM", "TXI_LAM_CLASS_USY"],
    ["TXI_LAM_TYPE_SOLID", "TXI_LAM_TYPE_SANDWICH", "TXI_LAM_TYPE_MIXED",
     "TXI_LAM_TYPE_METALCORE", "TXI_LAM_TYPE_HOMOCORE", "TXI_LAM_TYPE_HONEYCORE",
     "TXI_LAM_TYPE_REINFORCED", "TXI_LAM_TYPE_ADHESIVE"],
]


def check(names, texts):
    given = [name for name, _ in texts]
    if len(given) != len(set(given)):
        raise SystemExit("an identifier has two texts")
    if given != names:
        missing = sorted(set(names) - set(given))
        extra = sorted(set(given) - set(names))
        raise SystemExit(f"texts do not follow txi.def: missing {missing[:5]}, unknown {extra[:5]}")
    table = dict(texts)
    for name, text in texts:
        if not text or text[0] in " \t" or any(c in text for c in "\r\n\0"):
            raise SystemExit(f"{name}: a text is one non-empty line without leading blanks")
        if "%" in CONVERSION.sub("", text):
            raise SystemExit(f"{name}: malformed placeholder in {text!r}")
    units = [text for name, text in texts if name.startswith("TXI_UNIT_")]
    if len(units) != len(set(units)):
        raise SystemExit("two unit categories share a name")
    for members in SUBSTRING_GROUPS:
        for a in members:
            for b in members:
                if a != b and table[a] in table[b]:
                    raise SystemExit(f"the text of {a} is found inside that of {b}")
    if table["TXI_MENU_SEPARATOR"] != "--":
        raise SystemExit("the menu separator text must be --")


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_def(texts, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write("// The built-in user-interface texts: TXI_TEXT(identifier, text), in table\n"
                  "// order. They are the texts of the shipped text file and the reference for\n"
                  "// the placeholders a text read from that file may hold.\n"
                  "// Generated by scripts/generators/txi_texts.py; edit the texts there.\n")
        for name, text in texts:
            out.write(f"TXI_TEXT({name}, {c_string(text)})\n")


def write_txi(texts, path):
    width = max(len(name) for name, _ in texts) + 1
    with open(path, "w", encoding="utf-8") as out:
        out.write("# Korvan user-interface texts: one line per text identifier, the identifier,\n"
                  "# blanks or a tab, then the text up to the end of the line (UTF-8).\n"
                  "# Lines that do not begin with TXI_ are ignored. Every identifier must appear\n"
                  "# exactly once. A text must keep the placeholders (%s, %d, %g ...) of the\n"
                  "# shipped text in the same order; write a percent sign as %%. A text that does\n"
                  "# not is reported and the shipped text is used instead.\n"
                  "# Generated by scripts/generators/txi_texts.py.\n")
        previous = None
        for name, text in texts:
            prefix = re.match(r"TXI_[A-Z]+", name).group(0)
            if prefix != previous:
                out.write("\n")
                previous = prefix
            out.write(f"{name.ljust(width)}{text}\n")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = Path(sys.argv[1])
    names = re.findall(r"^TXI\(\d+, (\w+)\)$", (root / "source/store/txi.def").read_text(), re.M)
    if len(names) != TXI_COUNT:
        raise SystemExit(f"txi.def holds {len(names)} identifiers")
    check(names, TEXTS)
    write_def(TEXTS, root / "source/store/txi_texts.def")
    write_txi(TEXTS, root / "data/korvan.txi")


if __name__ == "__main__":
    main()
