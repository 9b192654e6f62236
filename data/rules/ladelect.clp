;; Laminate evaluation: every selected laminate against every criterion of
;; the design specification.
;;
;; Method: for each criterion in order, the attribute's value of each
;; laminate is read as the laminate mechanics gives it for the laminate made
;; current (get-double-var of the criterion's variable); a ply attribute
;; (operating limits) has no laminate value here. A constraint is met
;; when the value lies within its given bounds; an objective scores each
;; laminate from 0 to 1 among all rated laminates (ladelcsc.clp). Each
;; laminate receives per criterion i its value (VRL_DoubleTbl element i), the
;; attribute's name and its verdict ("met", "not met", "no value"; without
;; constraint "objective" or "-"; VRL_StrTbl elements 2i and 2i + 1), its
;; weighted objective score (VRL_PValue; undefined without objectives) and
;; VRL_Status 1 when it meets every constraint. The design specification is
;; left current for the result macros.

;; The name of an attribute as the report shows it: the variable's name
;; without its prefix (E_x for VRL_E_x).
(deffunction lade-attribute-name (?variable)
   (bind ?name (get-var-name ?variable))
   (bind ?cut (str-index "_" ?name))
   (if (integerp ?cut) then
      (sub-string (+ ?cut 1) (str-length ?name) ?name)
    else
      ?name))

;; The value of the variable for laminate ?index; undefined for a ply
;; attribute (VRP_...), which these rules do not combine over the layers.
(deffunction lade-laminate-value (?index ?variable)
   (if (eq (str-index "VRP_" (get-var-name ?variable)) 1) then
      (return ?*lade-undefined-value*))
   (set-item ?*lade-IT_LAMINATE* ?index)
   (get-double-var ?variable))

(deffunction lade-rate-laminates (?laminates)
   (bind ?count (lade-criterion-count))
   (bind ?n (length$ ?laminates))
   (bind ?sums (create$))
   (bind ?met (create$))
   (loop-for-count (?j 1 ?n) do
      (bind ?sums (create$ ?sums 0.0))
      (bind ?met (create$ ?met 1)))
   (bind ?weights 0.0)
   (loop-for-count (?i 0 (- ?count 1)) do
      (lade-criterion ?i)
      (bind ?variable (get-int-var ?*lade-VRDC_Attribute*))
      (bind ?name (lade-attribute-name ?variable))
      (bind ?type (get-int-var ?*lade-VRDC_CriterionType*))
      (bind ?weight (get-double-var ?*lade-VRDC_Weight*))
      (bind ?constrained (lade-constrained))
      (bind ?values (create$))
      (loop-for-count (?j 1 ?n) do
         (bind ?values (create$ ?values (lade-laminate-value (nth$ ?j ?laminates) ?variable))))
      (bind ?low ?*lade-undefined*)
      (bind ?high (* -1.0 ?*lade-undefined*))
      (progn$ (?value ?values)
         (if (not (lade-undefined ?value)) then
            (bind ?low (min ?low ?value))
            (bind ?high (max ?high ?value))))
      (bind ?objective (and (or (= ?type 2) (= ?type 3)) (not (lade-undefined ?weight))))
      (if ?objective then
         (bind ?weights (+ ?weights ?weight)))
      (loop-for-count (?j 1 ?n) do
         (bind ?value (nth$ ?j ?values))
         (lade-criterion ?i)
         (bind ?verdict (if ?objective then "objective" else "-"))
         (if ?constrained then
            (if (lade-undefined ?value) then
               (bind ?verdict "no value")
             else
               (if (lade-constraint-met ?value) then
                  (bind ?verdict "met")
                else
                  (bind ?verdict "not met")))
            (if (neq ?verdict "met") then
               (bind ?met (replace$ ?met ?j ?j 0))))
         (if ?objective then
            (bind ?score (lade-objective-score ?value ?low ?high))
            (bind ?sums (replace$ ?sums ?j ?j (+ (nth$ ?j ?sums) (* ?weight ?score)))))
         (set-item ?*lade-IT_LAMINATE* (nth$ ?j ?laminates))
         (set-double-tbl-var ?*lade-VRL_DoubleTbl* ?i ?value)
         (set-str-tbl-var ?*lade-VRL_StrTbl* (* 2 ?i) ?name)
         (set-str-tbl-var ?*lade-VRL_StrTbl* (+ (* 2 ?i) 1) ?verdict)))
   (loop-for-count (?j 1 ?n) do
      (set-item ?*lade-IT_LAMINATE* (nth$ ?j ?laminates))
      (if (> ?weights 0.0) then
         (set-double-var ?*lade-VRL_PValue* (/ (nth$ ?j ?sums) ?weights))
       else
         (set-double-var ?*lade-VRL_PValue* ?*lade-undefined-value*))
      (set-int-var ?*lade-VRL_Status* (nth$ ?j ?met)))
   (if (> (get-item-count ?*lade-IT_DESSPEC*) 0) then
      (set-item ?*lade-IT_DESSPEC* 0)))

(defrule lade-evaluation-selection
   (laminate-design (tool laminate-evaluation))
   =>
   (get-pvlaminates))

(defrule lade-evaluation-rating
   (declare (salience -10))
   (laminate-design (tool laminate-evaluation))
   =>
   (lade-rate-laminates (lade-selected-indexes ?*lade-IT_LAMINATE*)))
