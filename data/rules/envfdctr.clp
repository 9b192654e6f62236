;; Rules of the failure and design envelope tool, started by the fact
;; (tool-is fd-envelope); the functions they call are in envfdobj.clp.
;;
;; Method: the envelope is found ray by ray (see envfdobj.clp): each point is
;; the reserve factor of the current laminate under a unit load in that
;; direction of the plane of the two chosen components, times the direction.
;; The rules check the specification, save the current loading, draw one
;; envelope (or one per layer, one per load-parameter value, one per failure
;; criterion of the multiple-criteria list, or a first-ply and a
;; degraded-laminate envelope for "FPF+DLF"), and restore the loading and the options. Several
;; laminates are drawn by the report, one tool run per laminate. A
;; load-parameter step that is not positive and finite is refused, so that no
;; value can keep the loop from ending.

(deffunction envfd-run ()
   (bind ?type (get-int-var ?*VRE_ExtLoadType*))
   (bind ?x (get-int-var ?*VRE_XComponent*))
   (bind ?y (get-int-var ?*VRE_YComponent*))
   (if (or (< ?type 1) (> ?type 4) (< ?x 1) (> ?x 6) (< ?y 1) (> ?y 6) (= ?x ?y)) then
      (printout t "Envelope: the load type or the axis components are not defined" crlf)
      (return 0))
   (if (and (= ?type 1) (or (> ?x 3) (> ?y 3))) then
      (printout t "Envelope: moments cannot be axes of the zero-curvature load type" crlf)
      (return 0))
   (if (= (get-item-count ?*IT_LOADING*) 0) then
      (printout t "Envelope: no loading in the case" crlf)
      (return 0))
   (bind ?para (get-int-var ?*VRE_EnvPara*))
   (bind ?from 0.0) (bind ?to 0.0) (bind ?step 1.0)
   (if (= ?para 2) then
      (bind ?from (get-double-var ?*VRE_EnvParaFrom*))
      (bind ?to (get-double-var ?*VRE_EnvParaTo*))
      (bind ?step (get-double-var ?*VRE_EnvParaStep*))
      (if (not (and (envfd-finite ?from) (envfd-finite ?to) (envfd-finite ?step) (> ?step 0.0))) then
         (printout t "Envelope: the load-parameter step must be positive and finite" crlf)
         (return 0)))
   ;; save the loading: its type and both parts
   (bind ?savedType (get-int-var ?*VRD_Type*))
   (set-int-var ?*VRD_Type* ?type)
   (if (not (envfd-select-part 0)) then
      (set-int-var ?*VRD_Type* ?savedType)
      (printout t "Envelope: the loading has no variable part" crlf)
      (return 0))
   (bind ?variable (envfd-read-vars (envfd-part-vars)))
   (bind ?haveConstant (envfd-select-part 1))
   (bind ?constant (if ?haveConstant then (envfd-read-vars (envfd-part-vars)) else (create$)))
   (bind ?savedDLF (get-int-var ?*VRG_DLF*))
   (delete-items ?*IT_ENVRES*)
   (bind ?envelopes 0)
   (if (= ?para 1) then
      (bind ?envelopes (envfd-layer-envelopes ?x ?y))
    else (if (= ?para 2) then
      (if (not ?haveConstant) then
         (printout t "Envelope: the loading has no constant part for the load parameter" crlf)
       else
         (bind ?name (get-str-var ?*VRE_EnvParaComp*))
         (bind ?position (get-int-var ?*VRE_EnvLoadPara*))
         ;; the values of the report's load-parameter loop: From, From + Step,
         ;; ... up to the first that reaches or passes To
         (bind ?i 0)
         (bind ?going TRUE)
         (while (and ?going (< ?i 6))
            (bind ?value (+ ?from (* ?i ?step)))
            (envfd-set-load-parameter ?name ?position ?value)
            (envfd-envelope ?x ?y)
            (bind ?envelopes (+ ?envelopes 1))
            (bind ?i (+ ?i 1))
            (if (not (< ?value ?to)) then (bind ?going FALSE)))
         (if ?going then
            (printout t "Envelope: only the first 6 load-parameter values are drawn" crlf)))
    else (if (= ?para 3) then
      ;; one envelope per failure criterion of the multiple-criteria list:
      ;; the list position chooses the criterion of the reinforced plies
      (bind ?savedMultiple (get-int-var ?*VRG_MultipleCrit*))
      (bind ?savedIndex (get-int-var ?*VRG_MultipleCritInd*))
      (bind ?count (get-tbl-count ?*VRG_FailureFunctionsI*))
      (if (< ?count 1) then
         (printout t "Envelope: no failure criteria are chosen for the criterion envelopes" crlf))
      (set-int-var ?*VRG_MultipleCrit* 1)
      (loop-for-count (?i 0 (- ?count 1))
         (set-int-var ?*VRG_MultipleCritInd* ?i)
         (envfd-envelope ?x ?y)
         (bind ?envelopes (+ ?envelopes 1)))
      (set-int-var ?*VRG_MultipleCritInd* ?savedIndex)
      (set-int-var ?*VRG_MultipleCrit* ?savedMultiple)
    else (if (= (mod (get-int-var ?*VRE_EnvType*) 3) 2) then
      ;; FPF+DLF: the first-ply envelope, then the degraded-laminate one
      (set-int-var ?*VRG_DLF* 0)
      (envfd-envelope ?x ?y)
      (set-int-var ?*VRG_DLF* 1)
      (envfd-envelope ?x ?y)
      (bind ?envelopes 2)
    else
      (envfd-envelope ?x ?y)
      (bind ?envelopes 1)))))
   ;; restore the loading and the options
   (set-int-var ?*VRG_DLF* ?savedDLF)
   (envfd-select-part 0)
   (envfd-write-vars (envfd-part-vars) ?variable)
   (if ?haveConstant then
      (envfd-select-part 1)
      (envfd-write-vars (envfd-part-vars) ?constant))
   (set-int-var ?*VRD_Type* ?savedType)
   (calc-lam-failure 0.0)
   ?envelopes)

(defrule envfd-start
   ?start <- (tool-is fd-envelope)
   =>
   (retract ?start)
   (envfd-run))
