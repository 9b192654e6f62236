;; Laminate design tools, common file 10 of 15: the load-dependent attributes.
;;
;; Method: the deformations are read as the laminate stores them for the
;; current load.
