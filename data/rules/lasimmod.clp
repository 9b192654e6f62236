;; Simplification of a layer list, part 3 of 4: the grouped form.
;;
;; Method: with n layers and the shortest repeated block of p layers
;; (lasim-period), the lay-up becomes
;;   ( block ) x n/p      when the block repeats (n/p above 1),
;;   block                otherwise;
;; and the block itself becomes
;;   ( first p/2 layers )S        when p is even, above 1 and mirrored,
;;   ( first (p+1)/2 layers )SO   when p is odd, at least 3 and mirrored,
;;   its p layers                 otherwise.
;; Both groups expand to exactly the layers they replace: a multiplied group
;; repeats its content, an even symmetric group appends its content reversed,
;; an odd one appends it reversed without its last layer.

;; Writes the block of the first ?p layers.
(deffunction lasim-write-block (?plies ?thicknesses ?angles ?p)
   (if (and (> ?p 1) (lasim-mirrored ?plies ?thicknesses ?angles ?p)) then
      (lasim-add-marker ?*lasim-group-start* 0)
      (if (= (mod ?p 2) 0) then
         (lasim-add-layers ?plies ?thicknesses ?angles 1 (div ?p 2))
         (lasim-add-marker ?*lasim-symmetric-even* 0)
       else
         (lasim-add-layers ?plies ?thicknesses ?angles 1 (div (+ ?p 1) 2))
         (lasim-add-marker ?*lasim-symmetric-odd* 0))
    else
      (lasim-add-layers ?plies ?thicknesses ?angles 1 ?p)))

;; Replaces the formal lay-up of the current laminate by the grouped form of
;; the sequence and finishes it.
(deffunction lasim-write-grouped (?plies ?thicknesses ?angles)
   (bind ?n (length$ ?plies))
   (bind ?p (lasim-period ?plies ?thicknesses ?angles))
   (delete-items ?*lasim-IT_FLAYER*)
   (if (> (div ?n ?p) 1) then
      (lasim-add-marker ?*lasim-group-start* 0)
      (lasim-write-block ?plies ?thicknesses ?angles ?p)
      (lasim-add-marker ?*lasim-multiplier* (div ?n ?p))
    else
      (lasim-write-block ?plies ?thicknesses ?angles ?p))
   (lasim-add-marker ?*lasim-end-of-input* 0))
