;; Laminate design tools, common file 13 of 15: the expansion coefficients.
;;
;; Method: alpha and beta are the laminate's thermal and moisture expansion
;; coefficients as the laminate mechanics computes them.
