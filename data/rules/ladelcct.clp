;; Ply evaluation: every selected ply rated as a candidate for the laminate
;; creation.
;;
;; Method: a ply of physical class 3 to 5 (homogeneous, reinforced or
;; adhesive) with a stiffness E_1 and a density is a candidate; it is rated
;; by its specific stiffness E_1 / rho relative to the best candidate, the
;; preference value being its negative (the best ply -1). Other plies get 0
;; and are no candidates. The representative laminate of each ply is the
;; quasi-isotropic [0/45/-45/90]s: angles 0, 45 and 90 with the shares 0.25,
;; 0.5 and 0.25, thickness eight ply thicknesses, no core (VRPE_DoubleTbl1
;; and VRPE_DoubleTbl2 of the ply's first evaluation item).

;; The specific stiffness of the current ply, or 0 when it is no candidate.
(deffunction lade-ply-specific-stiffness ()
   (bind ?physical (get-int-var ?*lade-VRP_Physical*))
   (bind ?stiffness (get-double-var ?*lade-VRP_E_1*))
   (bind ?density (get-double-var ?*lade-VRP_rho*))
   (if (or (< ?physical 3) (> ?physical 5) (lade-undefined ?stiffness) (lade-undefined ?density)
           (<= ?density 0.0)) then
      (return 0.0))
   (/ ?stiffness ?density))

;; The representative laminate of the current ply into its first evaluation
;; item.
(deffunction lade-write-representative ()
   (bind ?t (get-double-var ?*lade-VRP_t*))
   (if (= (get-item-count ?*lade-IT_PLYEVAL*) 0) then
      (return FALSE))
   (set-item ?*lade-IT_PLYEVAL* 0)
   (bind ?i 0)
   (progn$ (?value (create$ 0.0 45.0 90.0 0.25 0.5 0.25))
      (set-double-tbl-var ?*lade-VRPE_DoubleTbl1* ?i ?value)
      (bind ?i (+ ?i 1)))
   (set-double-tbl-var ?*lade-VRPE_DoubleTbl2* 0 (if (lade-undefined ?t) then ?t else (* 8.0 ?t)))
   (set-double-tbl-var ?*lade-VRPE_DoubleTbl2* 1 0.0)
   (set-double-tbl-var ?*lade-VRPE_DoubleTbl2* 2 0.0)
   (set-double-tbl-var ?*lade-VRPE_DoubleTbl2* 3 0.0)
   TRUE)

(deffunction lade-rate-plies (?plies)
   (bind ?best 0.0)
   (progn$ (?index ?plies)
      (set-item ?*lade-IT_PLY* ?index)
      (bind ?best (max ?best (lade-ply-specific-stiffness))))
   (progn$ (?index ?plies)
      (set-item ?*lade-IT_PLY* ?index)
      (bind ?specific (lade-ply-specific-stiffness))
      (if (and (> ?specific 0.0) (> ?best 0.0)) then
         (set-double-var ?*lade-VRP_PValue* (* -1.0 (/ ?specific ?best)))
         (set-int-var ?*lade-VRP_Status* 1)
       else
         (set-double-var ?*lade-VRP_PValue* 0.0)
         (set-int-var ?*lade-VRP_Status* 0))
      (set-str-var ?*lade-VRP_SelectedCore* "")
      (lade-write-representative)))

(defrule lade-ply-evaluation-selection
   (laminate-design (tool ply-evaluation))
   =>
   (get-pvplies))

(defrule lade-ply-evaluation-rating
   (declare (salience -10))
   (laminate-design (tool ply-evaluation))
   =>
   (lade-rate-plies (lade-selected-indexes ?*lade-IT_PLY*)))
