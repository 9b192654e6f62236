;; Laminate sensitivity to layer orientations: the control rule.
;;
;; Method: the start fact (sensitivity (analysis 25D-behavior|fpf) (variable
;; layer-orientation)) takes the selected laminate (and for failure the
;; selected load), makes every toleranced orientation a variable
;; (laseoobj.clp) and evaluates the nominal laminate and every tolerance
;; corner (laseanal.clp); the extreme orientations go to
;; VRLS_Min_LayerOrientations and VRLS_Max_LayerOrientations.

(defrule lase-orientation-study
   (sensitivity (analysis ?analysis) (variable layer-orientation))
   =>
   (if (lase-start-study ?analysis) then
      (lase-orientation-variables)
      (lase-run-study ?*lase-owner-orientation* lase-apply-orientations
                      ?*lase-VRLS_Min_LayerOrientations* ?*lase-VRLS_Max_LayerOrientations*)))
