;; Laminate sensitivity to a ply property: the control rule.
;;
;; Method: the start fact (sensitivity (analysis 25D-behavior|fpf) (variable
;; ply-property)) takes the selected laminate (and for failure the selected
;; load), makes every toleranced ply a variable of the named property
;; (lasepobj.clp) and evaluates the nominal laminate and every tolerance
;; corner (laseanal.clp); the extreme property values go to
;; VRLS_Min_PlyProperties and VRLS_Max_PlyProperties.

(defrule lase-ply-property-study
   (sensitivity (analysis ?analysis) (variable ply-property))
   =>
   (if (and (lase-start-study ?analysis) (lase-ply-property-variables)) then
      (lase-run-study ?*lase-owner-ply-property* lase-apply-ply-properties
                      ?*lase-VRLS_Min_PlyProperties* ?*lase-VRLS_Max_PlyProperties*)))
