;; View of the design specification.
;;
;; Method: the case's first design specification is made current with its
;; first criterion, for the macro that shows it; nothing is computed.

(defrule lade-view-design-specification
   (laminate-design (tool view-desspec))
   =>
   (if (> (get-item-count ?*lade-IT_DESSPEC*) 0) then
      (set-item ?*lade-IT_DESSPEC* 0)))
