;; Laminate creation: the laminate of the chosen ply.
;;
;; Method: the current ply (the one chosen in the laminate creation dialog)
;; gets its representative laminate as a new laminate "<ply> [0/45/-45/90]s"
;; of eight layers of the ply's nominal thickness, marked with role 1 so that
;; the dialog removes it again when it closes.

(defrule lade-laminate-creation
   (laminate-design (tool laminate-creation))
   =>
   (bind ?name (get-str-var ?*lade-VRP_Name*))
   (if (neq ?name "") then
      (new-item ?*lade-IT_LAMINATE*)
      (set-str-var ?*lade-VRL_Name* (str-cat ?name " [0/45/-45/90]s"))
      (set-int-var ?*lade-VRL_Role* 1)
      (progn$ (?angle (create$ 0.0 45.0 -45.0 90.0 90.0 -45.0 45.0 0.0))
         (add-new-layer ?name 0.0 ?angle 2 0))
      (add-new-layer "" 0.0 0.0 1 0)))
