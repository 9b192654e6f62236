;; Laminate design tools, common file 5 of 15: the scores of the objectives.
;;
;; Method: an objective value v of a rated object scores between 0 and 1:
;; minimise (v_max - v) / (v_max - v_min), maximise (v - v_min) / (v_max -
;; v_min) over the rated objects (1 when all are equal), an objective range
;; 1 inside and 0 outside. The score of an object is the weighted mean of
;; its objective scores.

;; The score (0 to 1) of ?value for the current criterion's goal among the
;; values ?low and ?high of all rated objects.
(deffunction lade-objective-score (?value ?low ?high)
   (bind ?goal (get-int-var ?*lade-VRDC_Goal*))
   (if (lade-undefined ?value) then
      (return 0.0))
   (if (= ?goal 1) then
      (bind ?from (get-double-tbl-var ?*lade-VRDC_Objective* 0))
      (bind ?to (get-double-tbl-var ?*lade-VRDC_Objective* 1))
      (if (and (or (lade-undefined ?from) (>= ?value ?from))
               (or (lade-undefined ?to) (<= ?value ?to))) then
         (return 1.0) else (return 0.0)))
   (if (<= (- ?high ?low) 0.0) then
      (return 1.0))
   (if (= ?goal 2) then
      (return (/ (- ?high ?value) (- ?high ?low))))
   (/ (- ?value ?low) (- ?high ?low)))
