;; Simplification of a layer list, part 2 of 4: the objects it reads and
;; writes.
;;
;; Method: the stack layers (item type 25) of the current laminate are read
;; one by one through the store's rule functions: each is made current and
;; its ply name (VRY_LPly), thickness (VRY_Lt) and angle (VRY_Ltheta) are
;; collected. The formal layers (item type 16) are then deleted and the new
;; formal lay-up is added record by record with add-new-layer, whose closing
;; record (kind 1) rebuilds the ply references, the stack, the stiffness and
;; the lay-up text.

(defglobal MAIN
   ?*lasim-IT_FLAYER* = 16
   ?*lasim-IT_LAYER* = 25
   ?*lasim-VRY_Lt* = 366
   ?*lasim-VRY_Ltheta* = 367
   ?*lasim-VRY_LPly* = 2611)

;; The modifiers of the formal layer records.
(defglobal MAIN
   ?*lasim-group-start* = 0
   ?*lasim-end-of-input* = 1
   ?*lasim-layer* = 2
   ?*lasim-symmetric-even* = 4
   ?*lasim-symmetric-odd* = 5
   ?*lasim-multiplier* = 6)

(deffunction lasim-layer-count ()
   (get-item-count ?*lasim-IT_LAYER*))

;; The ply names, thicknesses or angles of the stack, top first.
(deffunction lasim-read-plies ()
   (bind ?values (create$))
   (loop-for-count (?n 0 (- (lasim-layer-count) 1))
      (set-item ?*lasim-IT_LAYER* ?n)
      (bind ?values (create$ ?values (get-str-var ?*lasim-VRY_LPly*))))
   ?values)

(deffunction lasim-read-doubles (?var)
   (bind ?values (create$))
   (loop-for-count (?n 0 (- (lasim-layer-count) 1))
      (set-item ?*lasim-IT_LAYER* ?n)
      (bind ?values (create$ ?values (get-double-var ?var))))
   ?values)

;; Appends one formal record to the current laminate.
(deffunction lasim-add-record (?ply ?thickness ?angle ?modifier ?multiplier)
   (add-new-layer ?ply ?thickness ?angle ?modifier ?multiplier))

(deffunction lasim-add-marker (?modifier ?multiplier)
   (lasim-add-record "" 0.0 0.0 ?modifier ?multiplier))

;; Layers ?first to ?last of the sequence as formal layer records.
(deffunction lasim-add-layers (?plies ?thicknesses ?angles ?first ?last)
   (loop-for-count (?k ?first ?last)
      (lasim-add-record (nth$ ?k ?plies) (nth$ ?k ?thicknesses) (nth$ ?k ?angles) ?*lasim-layer* 0)))
