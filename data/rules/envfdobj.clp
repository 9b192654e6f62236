;; Object definitions of the failure and design envelope tool (the rules are
;; in envfdctr.clp, started by the fact (tool-is fd-envelope)).
;;
;; Method: the envelope of the current laminate in the plane of two load
;; components of the current envelope specification is found by rays. For
;; each of ?*ENVFD-RAYS* directions phi around the plane, the variable part
;; of the current loading is made the unit load (cos phi, sin phi) on the
;; horizontal and vertical component, all other components zero; the
;; laminate failure is computed with the options as they stand (first-ply or
;; degraded-laminate failure, safety factors) and the reserve factor RF of
;; that load gives the envelope point RF * (cos phi, sin phi). Directions
;; without failure (an infinite or undefined reserve factor) give no point.
;; The constant part of the loading acts unchanged, so each point is the
;; variable load that fails the laminate on top of it. With the envelope
;; parameter "load" one envelope is drawn per value of the load parameter,
;; which is put into the constant part (a force, stress or strain component,
;; or the temperature or moisture of both surfaces). With the envelope
;; parameter "failure criterion" one envelope is drawn per criterion of the
;; multiple-criteria list, in its order. With the envelope parameter "layer"
;; one envelope is drawn per layer of the laminate, from the top layer down:
;; its point on a ray is the reserve factor of that layer alone (VRY_RF of the
;; layer's failure result), the load at which that layer fails; all layers'
;; envelopes come from one failure run per ray. Each envelope is one
;; envelope result (VRE_XRes, VRE_YRes) of the case; the loading is restored
;; afterwards.

(defglobal MAIN
   ?*ENVFD-RAYS*           = 72
   ;; variables of the envelope specification and its results
   ?*VRE_ExtLoadType*      = 2268
   ?*VRE_XComponent*       = 2269
   ?*VRE_YComponent*       = 2270
   ?*VRE_EnvType*          = 2271
   ?*VRE_EnvPara*          = 2272
   ?*VRE_EnvLoadPara*      = 2273
   ?*VRE_EnvParaComp*      = 2677
   ?*VRE_EnvParaFrom*      = 897
   ?*VRE_EnvParaTo*        = 898
   ?*VRE_EnvParaStep*      = 899
   ?*VRE_XRes*             = 3048
   ?*VRE_YRes*             = 3049
   ;; the loading and its parts
   ?*VRD_Type*             = 2002
   ?*VRD_Part*             = 2004
   ?*VRD_f1*               = 353
   ?*VRD_f2*               = 354
   ?*VRD_f3*               = 355
   ?*VRD_m1*               = 359
   ?*VRD_m2*               = 360
   ?*VRD_m3*               = 361
   ?*VRD_tt*               = 365
   ?*VRD_tb*               = 364
   ?*VRD_mt*               = 363
   ?*VRD_mb*               = 362
   ;; laminate failure
   ?*VRL_RF*               = 969
   ?*VRY_RF*               = 631
   ?*VRG_DLF*              = 2246
   ;; the multiple-criteria list of the criterion envelopes
   ?*VRG_MultipleCrit*     = 2260
   ?*VRG_MultipleCritInd*  = 2261
   ?*VRG_FailureFunctionsI* = 3413)

;; The load-part variables of the six in-plane components, in the order of
;; the envelope components 1 to 6.
(deffunction envfd-component-var (?component)
   (nth$ ?component (create$ ?*VRD_f1* ?*VRD_f2* ?*VRD_f3* ?*VRD_m1* ?*VRD_m2* ?*VRD_m3*)))

;; Makes the load part of the current loading with the part number (0
;; variable, 1 constant) current; FALSE when the loading has none.
(deffunction envfd-select-part (?part)
   (bind ?n (get-item-count ?*IT_LOADPART*))
   (loop-for-count (?i 0 (- ?n 1))
      (set-item ?*IT_LOADPART* ?i)
      (if (= (get-int-var ?*VRD_Part*) ?part) then (return TRUE)))
   FALSE)

;; The values of the variables of the current item, as a multifield.
(deffunction envfd-read-vars ($?vars)
   (bind ?values (create$))
   (progn$ (?var ?vars) (bind ?values (create$ ?values (get-double-var ?var))))
   ?values)

(deffunction envfd-write-vars (?vars ?values)
   (loop-for-count (?i 1 (length$ ?vars))
      (set-double-var (nth$ ?i ?vars) (nth$ ?i ?values))))

(deffunction envfd-part-vars ()
   (create$ ?*VRD_f1* ?*VRD_f2* ?*VRD_f3* ?*VRD_m1* ?*VRD_m2* ?*VRD_m3*
            ?*VRD_tt* ?*VRD_tb* ?*VRD_mt* ?*VRD_mb*))

;; A finite, defined number: not undefined (the largest double), infinite or
;; not-a-number (which only fails the comparison of the value with itself).
(deffunction envfd-finite (?value)
   (and (numberp ?value) (= ?value ?value) (< (abs ?value) 1.0e300)))

;; The reserve factor of the current laminate under the unit load (?cx, ?cy)
;; on the components ?x and ?y of the variable part.
(deffunction envfd-reserve-factor (?x ?y ?cx ?cy)
   (envfd-select-part 0)
   (loop-for-count (?c 1 6) (set-double-var (envfd-component-var ?c) 0.0))
   (set-double-var (envfd-component-var ?x) ?cx)
   (set-double-var (envfd-component-var ?y) ?cy)
   (calc-lam-failure 0.0)
   (get-double-var ?*VRL_RF*))

;; One envelope of the current laminate: a new envelope result holding the
;; points of the rays that fail.
(deffunction envfd-envelope (?x ?y)
   (new-item ?*IT_ENVRES*)
   (bind ?k 0)
   (loop-for-count (?i 0 (- ?*ENVFD-RAYS* 1))
      (bind ?phi (/ (* 2.0 (pi) ?i) ?*ENVFD-RAYS*))
      (bind ?cx (cos ?phi))
      (bind ?cy (sin ?phi))
      (if (< (abs ?cx) 1.0e-12) then (bind ?cx 0.0))
      (if (< (abs ?cy) 1.0e-12) then (bind ?cy 0.0))
      (bind ?rf (envfd-reserve-factor ?x ?y ?cx ?cy))
      (if (and (envfd-finite ?rf) (> ?rf 0.0)) then
         (set-double-tbl-var ?*VRE_XRes* ?k (* ?rf ?cx))
         (set-double-tbl-var ?*VRE_YRes* ?k (* ?rf ?cy))
         (bind ?k (+ ?k 1))))
   ?k)

;; Puts the load-parameter value into the constant part: "T" the temperature
;; and "m" the moisture of both surfaces, otherwise the component at the
;; load-parameter position.
(deffunction envfd-set-load-parameter (?name ?position ?value)
   (envfd-select-part 1)
   (if (eq ?name "T") then
      (set-double-var ?*VRD_tt* ?value)
      (set-double-var ?*VRD_tb* ?value)
    else (if (eq ?name "m") then
      (set-double-var ?*VRD_mt* ?value)
      (set-double-var ?*VRD_mb* ?value)
    else
      (set-double-var (envfd-component-var (+ ?position 1)) ?value))))
;; One envelope per layer of the current laminate, in layer order: one new
;; envelope result per layer, the point of a ray in a layer's envelope being
;; the reserve factor of that layer under the ray's unit load times the
;; direction. Returns the number of envelopes.
(deffunction envfd-layer-envelopes (?x ?y)
   (bind ?layers (get-item-count ?*IT_LAYER*))
   (if (< ?layers 1) then
      (printout t "Envelope: the laminate has no layers for the layer envelopes" crlf)
      (return 0))
   (bind ?first (get-item-count ?*IT_ENVRES*))
   (bind ?counts (create$))
   (loop-for-count (?j 1 ?layers)
      (new-item ?*IT_ENVRES*)
      (bind ?counts (create$ ?counts 0)))
   (loop-for-count (?i 0 (- ?*ENVFD-RAYS* 1))
      (bind ?phi (/ (* 2.0 (pi) ?i) ?*ENVFD-RAYS*))
      (bind ?cx (cos ?phi))
      (bind ?cy (sin ?phi))
      (if (< (abs ?cx) 1.0e-12) then (bind ?cx 0.0))
      (if (< (abs ?cy) 1.0e-12) then (bind ?cy 0.0))
      (envfd-reserve-factor ?x ?y ?cx ?cy)
      (loop-for-count (?j 1 ?layers)
         (set-item ?*IT_LAYER* (- ?j 1))
         (bind ?rf (get-double-var ?*VRY_RF*))
         (if (and (envfd-finite ?rf) (> ?rf 0.0)) then
            (bind ?k (nth$ ?j ?counts))
            (set-item ?*IT_ENVRES* (+ ?first (- ?j 1)))
            (set-double-tbl-var ?*VRE_XRes* ?k (* ?rf ?cx))
            (set-double-tbl-var ?*VRE_YRes* ?k (* ?rf ?cy))
            (bind ?counts (replace$ ?counts ?j ?j (+ ?k 1))))))
   ?layers)
