;; Laminate design tools, common file 14 of 15: the operating limits.
;;
;; Method: the operating temperatures and pressures are the plies' own.
