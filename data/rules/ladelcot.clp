;; Laminate design tools, common file 14 of 15: the operating limits.
;;
;; Method: the operating temperatures and pressures are attributes of the
;; plies; the laminate evaluation does not combine them over a laminate's
;; layers and reports them as "no value".
