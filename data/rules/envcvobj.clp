;; Object definitions of the carpet-value envelope tool (the rules are in
;; envcvctr.clp, started by the fact (tool-is cv-envelope)).
;;
;; Method: carpet values are the laminate strength allowables, each found
;; for one stress alone (tension and compression along x and y, positive and
;; negative shear). Taken together without interaction they bound the
;; stresses the laminate carries as a box in the plane of two normalized
;; stress components: the envelope of carpet values is that box, drawn
;; closed from the corner (tension x, tension y) anticlockwise. Compression
;; and negative shear allowables are negative stresses; tension and positive
;; shear positive ones. The first-ply allowables are used, or the degraded-laminate
;; ones when the options ask for degraded-laminate failure (VRG_DLF).

(defglobal MAIN
   ?*VRE_XComponent*  = 2269
   ?*VRE_YComponent*  = 2270
   ?*VRE_XRes*        = 3048
   ?*VRE_YRes*        = 3049
   ?*VRL_Name*        = 2579
   ?*VRG_DLF*         = 2246)

;; The (positive, negative) allowables of stress component 1 (x), 2 (y) or 3
;; (shear) from the six allowables of calc-lam-strength, in the order
;; x tension, x compression, y tension, y compression, shear positive,
;; shear negative.
(deffunction envcv-limits (?component ?allowables)
   (bind ?i (- (* 2 ?component) 1))
   (create$ (nth$ ?i ?allowables) (nth$ (+ ?i 1) ?allowables)))

(deffunction envcv-point (?k ?x ?y)
   (set-double-tbl-var ?*VRE_XRes* ?k ?x)
   (set-double-tbl-var ?*VRE_YRes* ?k ?y))
