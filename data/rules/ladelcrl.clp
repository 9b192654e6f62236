;; Laminate design tools, common file 7 of 15: the results of a laminate.
;;
;; Method: per criterion in order, the value goes into VRL_DoubleTbl and the
;; verdict text into VRL_StrTbl; the score into VRL_PValue and 1 into
;; VRL_Status when every constraint is met (else 0).
