;; Laminate sensitivity studies, common file 3 of 4: the layer orientations
;; as study variables.
;;
;; Method: the specification lists orientations of the laminate
;; (VRL_ThetaSen) with a tolerance each (VRL_Tolerance, degrees). Every
;; listed orientation with a tolerance above 0 that a stack layer (item type
;; 25) of the laminate has is one variable: all layers at that orientation
;; turn together to the orientation minus or plus its tolerance. The symbolic
;; angles theta and -theta (codes 1000 and -1000) are not varied. The layer
;; angles (VRY_Ltheta) are set directly on the stack; the formal lay-up is
;; not touched, and the nominal angles are put back after the study.

(defglobal
   ?*lase-layer-angles* = (create$)
   ?*lase-orientations* = (create$))

(deffunction lase-layer-count ()
   (get-item-count ?*lase-IT_LAYER*))

;; The nominal angle of every stack layer of the current laminate, top first.
(deffunction lase-read-layer-angles ()
   (bind ?angles (create$))
   (loop-for-count (?n 0 (- (lase-layer-count) 1))
      (set-item ?*lase-IT_LAYER* ?n)
      (bind ?angles (create$ ?angles (get-double-var ?*lase-VRY_Ltheta*))))
   ?angles)

;; One variable per toleranced orientation some layer has.
(deffunction lase-orientation-variables ()
   (lase-select-laminate)
   (bind ?*lase-layer-angles* (lase-read-layer-angles))
   (bind ?*lase-orientations* (create$))
   (bind ?thetas (lase-read-table ?*lase-VRL_ThetaSen*))
   (bind ?tolerances (lase-read-table ?*lase-VRL_Tolerance*))
   (loop-for-count (?i 1 (min (length$ ?thetas) (length$ ?tolerances)))
      (bind ?theta (nth$ ?i ?thetas))
      (bind ?tolerance (nth$ ?i ?tolerances))
      (if (and (> ?tolerance 0.0) (< (abs ?theta) 1000.0)
               (member$ ?theta ?*lase-layer-angles*)
               (not (member$ ?theta ?*lase-orientations*))) then
         (bind ?*lase-orientations* (create$ ?*lase-orientations* ?theta))
         (lase-add-variable ?theta ?tolerance ?tolerance))))

;; Turns every layer at a varied orientation to that variable's input angle.
(deffunction lase-apply-orientations (?inputs)
   (lase-select-laminate)
   (loop-for-count (?n 1 (length$ ?*lase-layer-angles*))
      (bind ?j (member$ (nth$ ?n ?*lase-layer-angles*) ?*lase-orientations*))
      (if (integerp ?j) then
         (set-item ?*lase-IT_LAYER* (- ?n 1))
         (set-double-var ?*lase-VRY_Ltheta* (nth$ ?j ?inputs)))))
