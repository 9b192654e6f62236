;; Laminate design tools, common file 8 of 15: the results of a ply.
;;
;; Method: the preference value goes into VRP_PValue (negative for a
;; candidate, the better the lower), the candidate flag into VRP_Status and
;; the representative laminate into the ply's first IT_PLYEVAL.
