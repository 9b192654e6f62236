;; Laminate design tools, common file 12 of 15: the strength attributes.
;;
;; Method: the first-ply-failure strengths are read as the laminate stores
;; them.
