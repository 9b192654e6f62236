;; Laminate design tools, common file 4 of 15: the checks of the lay-up rules.
;;
;; Method: the ply types, stacking rules and angles of the lay-up part are
;; stated for the laminate creation; the evaluation rates the laminates as
;; they are.
