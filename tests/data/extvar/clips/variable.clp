;; Named constants of the extension-variable tests, in the form of the
;; program's variable.clp.
;; version 2020.0.0.22

(defglobal MAIN
   ?*IT_CASE*          = 1
   ?*IT_PLY*           = 13
   ?*IT_LAMINATE*      = 15
   ?*IT_CPLATEBCOND*   = 21
   ?*IT_GENERAL*       = 39
   ?*QC_CURRENCY*      = 7
   ?*QC_LENGTH*        = 32
   ?*QC_MODULUS*       = 42
   ?*QC_INT*           = 26
   ?*QC_STRING*        = 65
)
