;; External failure criteria and extension values of the failure analysis.
;;
;; The failure-criterion registry loads this file when it is first built, runs
;; init-ffmode-ext and init-extended-data-ffunc, and then looks for the
;; micromechanical models of extmmmod.clp. This version defines no criteria.

(deffunction init-ffmode-ext ()
   TRUE)

(deffunction init-extended-data-ffunc ()
   TRUE)
