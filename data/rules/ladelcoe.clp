;; Laminate design tools, common file 11 of 15: the engineering constants.
;;
;; Method: E_x, E_y and G_xy are the laminate's membrane engineering
;; constants as the laminate mechanics computes them.
