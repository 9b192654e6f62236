;; Laminate design tools, common file 15 of 15: the cost.
;;
;; Method: the material cost is the laminate's price per area.
