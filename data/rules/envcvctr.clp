;; Rules of the carpet-value envelope tool, started by the fact
;; (tool-is cv-envelope); the functions they call are in envcvobj.clp.
;;
;; Method: the strength allowables of the current laminate (calc-lam-strength,
;; first-ply or degraded as VRG_DLF says) bound the plane of the two chosen
;; stress components (1 x, 2 y, 3 shear) as a box: the rules write its four
;; corners and the first corner again, closing it, as one envelope result of
;; the case. Undefined allowables, or axis components other than the three
;; in-plane stresses, give no envelope and a message.

(deffunction envcv-run ()
   (bind ?x (get-int-var ?*VRE_XComponent*))
   (bind ?y (get-int-var ?*VRE_YComponent*))
   (if (or (< ?x 1) (> ?x 3) (< ?y 1) (> ?y 3) (= ?x ?y)) then
      (printout t "Carpet envelope: the axes must be two different in-plane stress components" crlf)
      (return 0))
   (if (= (get-item-count ?*IT_LAMINATE*) 0) then
      (printout t "Carpet envelope: no laminate in the case" crlf)
      (return 0))
   (bind ?allowables (calc-lam-strength (get-str-var ?*VRL_Name*) (get-int-var ?*VRG_DLF*)))
   (bind ?xl (envcv-limits ?x ?allowables))
   (bind ?yl (envcv-limits ?y ?allowables))
   (progn$ (?value (create$ ?xl ?yl))
      (if (or (not (numberp ?value)) (>= (abs ?value) 1.0e300)
              (and (oddp ?value-index) (<= ?value 0.0)) (and (evenp ?value-index) (>= ?value 0.0))) then
         (printout t "Carpet envelope: the laminate has undefined strength allowables" crlf)
         (return 0)))
   (delete-items ?*IT_ENVRES*)
   (new-item ?*IT_ENVRES*)
   (bind ?xt (nth$ 1 ?xl)) (bind ?xc (nth$ 2 ?xl))
   (bind ?yt (nth$ 1 ?yl)) (bind ?yc (nth$ 2 ?yl))
   (envcv-point 0 ?xt ?yt)
   (envcv-point 1 ?xc ?yt)
   (envcv-point 2 ?xc ?yc)
   (envcv-point 3 ?xt ?yc)
   (envcv-point 4 ?xt ?yt)
   1)

(defrule envcv-start
   ?start <- (tool-is cv-envelope)
   =>
   (retract ?start)
   (envcv-run))
