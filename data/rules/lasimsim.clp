;; Simplification of a layer list, part 1 of 4: the start fact and the
;; comparisons of the layer sequence.
;;
;; Method: the tool reads the stack of the current laminate (its layers as
;; expanded from the formal lay-up, top first), finds the shortest block that
;; the stack repeats and whether that block is symmetric, and rewrites the
;; formal lay-up as the grouped form: a multiplied group around the block
;; when it repeats, a symmetric group (even or odd) around its first half when
;; it mirrors itself. The new formal lay-up expands to the same layers, layer
;; by layer (ply, thickness and angle). A layer is compared by its ply name,
;; its thickness and its angle, exactly.
;;
;; The layer sequence is held in three multifields of equal length: ?plies
;; (ply names), ?thicknesses and ?angles; positions count from 1.

;; The start fact's template; built only when the laminate design files have
;; not built it already (the engine keeps no text of it while it is built).
(defglobal ?*lasim-keep-forms* = (conserve-mem on))
(defglobal ?*lasim-start-template* =
   (if (not (member$ laminate-design (get-deftemplate-list))) then
      (build "(deftemplate laminate-design (slot tool))")
    else
      TRUE))
(defglobal ?*lasim-forms-kept* = (conserve-mem off))

;; TRUE when layers ?i and ?j of the sequence are the same layer.
(deffunction lasim-same-layer (?plies ?thicknesses ?angles ?i ?j)
   (and (eq (nth$ ?i ?plies) (nth$ ?j ?plies))
        (= (nth$ ?i ?thicknesses) (nth$ ?j ?thicknesses))
        (= (nth$ ?i ?angles) (nth$ ?j ?angles))))

;; The length of the shortest block whose repetition is the whole sequence:
;; the smallest ?p dividing the length with layer k equal to layer k - ?p.
(deffunction lasim-period (?plies ?thicknesses ?angles)
   (bind ?n (length$ ?plies))
   (loop-for-count (?p 1 ?n)
      (if (= (mod ?n ?p) 0) then
         (bind ?repeats TRUE)
         (loop-for-count (?k (+ ?p 1) ?n)
            (if (not (lasim-same-layer ?plies ?thicknesses ?angles ?k (- ?k ?p))) then
               (bind ?repeats FALSE)
               (break)))
         (if ?repeats then (return ?p))))
   ?n)

;; TRUE when the first ?length layers read the same from both ends.
(deffunction lasim-mirrored (?plies ?thicknesses ?angles ?length)
   (loop-for-count (?k 1 (div ?length 2))
      (if (not (lasim-same-layer ?plies ?thicknesses ?angles ?k (- (+ ?length 1) ?k))) then
         (return FALSE)))
   TRUE)
