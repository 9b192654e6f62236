;; Laminate design tools, common file 6 of 15: the constraints.
;;
;; Method: a constraint is met when the value is not below a given lower
;; bound and not above a given upper bound; a value that cannot be computed
;; meets none.

;; TRUE when the value meets the current criterion's constraint.
(deffunction lade-constraint-met (?value)
   (if (lade-undefined ?value) then
      (return FALSE))
   (bind ?lower (get-double-tbl-var ?*lade-VRDC_Constraint* 0))
   (bind ?upper (get-double-tbl-var ?*lade-VRDC_Constraint* 1))
   (and (or (lade-undefined ?lower) (>= ?value ?lower))
        (or (lade-undefined ?upper) (<= ?value ?upper))))

;; TRUE when the current criterion has a constraint bound.
(deffunction lade-constrained ()
   (or (not (lade-undefined (get-double-tbl-var ?*lade-VRDC_Constraint* 0)))
       (not (lade-undefined (get-double-tbl-var ?*lade-VRDC_Constraint* 1)))))
