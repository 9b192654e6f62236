;; Laminate sensitivity studies, common file 4 of 4: a ply property as study
;; variable.
;;
;; Method: the specification names one ply property (VRL_Variable: E_1, E_2,
;; G_12, nu_12, alpha_1, alpha_2, beta_1 or beta_2) and, for each ply of the
;; laminate (VRL_PlyName, the ply list's texts), a minus and a plus tolerance
;; of it in SI units (VRL_TolMin, VRL_TolMax; 0 when not given). Every ply
;; with a tolerance above 0 and a defined value of the property is one
;; variable: the property of the ply item itself is set to nominal minus or
;; plus its tolerances, so every layer of that ply changes, and its ply
;; results (item type 26) are computed anew. A row text that names no ply is
;; looked up again after its first blank (the ply list shows a letter code
;; before the name). The nominal values are put back after the study.

(defglobal
   ?*lase-IT_PLYRES* = 26
   ?*lase-varied-plies* = (create$)
   ?*lase-ply-property* = 0)

(deffunction lase-properties ()
   (create$ ?*lase-VRP_E_1* ?*lase-VRP_E_2* ?*lase-VRP_G_12* ?*lase-VRP_nu_12*
            ?*lase-VRP_alpha_1* ?*lase-VRP_alpha_2* ?*lase-VRP_beta_1* ?*lase-VRP_beta_2*))

;; Makes the ply named by the row text current; the ply's name, or "" when
;; the case has no such ply.
(deffunction lase-select-ply (?text)
   (bind ?names (create$ ?text))
   (bind ?blank (str-index " " ?text))
   (if (integerp ?blank) then
      (bind ?names (create$ ?names (sub-string (+ ?blank 1) (str-length ?text) ?text))))
   (progn$ (?name ?names)
      (loop-for-count (?i 0 (- (get-item-count ?*lase-IT_PLY*) 1))
         (set-item ?*lase-IT_PLY* ?i)
         (if (eq (get-str-var ?*lase-VRP_Name*) ?name) then
            (return ?name))))
   "")

(deffunction lase-table-value (?values ?i)
   (if (<= ?i (length$ ?values)) then (nth$ ?i ?values) else 0.0))

(deffunction lase-ply-property-variables ()
   (lase-select-laminate)
   (bind ?*lase-varied-plies* (create$))
   (bind ?*lase-ply-property* (get-int-var ?*lase-VRL_Variable*))
   (if (not (member$ ?*lase-ply-property* (lase-properties))) then
      (printout t "The sensitivity study names no ply property" crlf)
      (return FALSE))
   (bind ?rows (create$))
   (loop-for-count (?i 0 (- (get-tbl-count ?*lase-VRL_PlyName*) 1))
      (bind ?rows (create$ ?rows (get-str-tbl-var ?*lase-VRL_PlyName* ?i))))
   (bind ?minus (lase-read-table ?*lase-VRL_TolMin*))
   (bind ?plus (lase-read-table ?*lase-VRL_TolMax*))
   (loop-for-count (?i 1 (length$ ?rows))
      (bind ?low (lase-table-value ?minus ?i))
      (bind ?high (lase-table-value ?plus ?i))
      (if (lase-is-undefined ?low) then (bind ?low 0.0))
      (if (lase-is-undefined ?high) then (bind ?high 0.0))
      (bind ?name (lase-select-ply (nth$ ?i ?rows)))
      (if (and (neq ?name "") (or (> ?low 0.0) (> ?high 0.0))
               (not (member$ ?name ?*lase-varied-plies*))) then
         (bind ?value (get-double-var ?*lase-ply-property*))
         (if (not (lase-is-undefined ?value)) then
            (bind ?*lase-varied-plies* (create$ ?*lase-varied-plies* ?name))
            (lase-add-variable ?value (max ?low 0.0) (max ?high 0.0)))))
   TRUE)

;; Gives every varied ply its input value of the property.
(deffunction lase-apply-ply-properties (?inputs)
   (loop-for-count (?j 1 (length$ ?*lase-varied-plies*))
      (lase-select-ply (nth$ ?j ?*lase-varied-plies*))
      (set-double-var ?*lase-ply-property* (nth$ ?j ?inputs))
      (delete-items ?*lase-IT_PLYRES*)))
