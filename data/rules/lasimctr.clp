;; Simplification of a layer list, part 4 of 4: the control rule.
;;
;; Method: the start fact (laminate-design (tool simplify-layerlist)) reads
;; the stack of the current laminate (lasimobj.clp) and, when it has layers,
;; writes the grouped form (lasimmod.clp) in place of the formal lay-up. A
;; laminate without stack layers keeps its formal lay-up.

(defrule lasim-simplify-layer-list
   (laminate-design (tool simplify-layerlist))
   =>
   (if (> (lasim-layer-count) 0) then
      (lasim-write-grouped (lasim-read-plies)
                           (lasim-read-doubles ?*lasim-VRY_Lt*)
                           (lasim-read-doubles ?*lasim-VRY_Ltheta*))))
