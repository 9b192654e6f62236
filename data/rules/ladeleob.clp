;; Laminate design tools, common file 3 of 15: the objects rated.
;;
;; Method: the laminates or plies come from the push-object facts of the
;; selection functions, in selection order.

;; The indexes of the push-object facts of the item type, in assertion order.
(deffunction lade-selected-indexes (?type)
   (bind ?indexes (create$))
   (do-for-all-facts ((?object push-object)) (= ?object:object-type ?type)
      (bind ?indexes (create$ ?indexes ?object:index)))
   ?indexes)
