;; Laminate design tools, common file 2 of 15: the criteria of the design specification.
;;
;; Method: the criteria are the IT_DESCRIT items under the first design
;; specification of the case, read in their stored order.

;; The number of criteria of the case's first design specification; that
;; specification is made current.
(deffunction lade-criterion-count ()
   (if (= (get-item-count ?*lade-IT_DESSPEC*) 0) then
      (return 0))
   (set-item ?*lade-IT_DESSPEC* 0)
   (get-item-count ?*lade-IT_DESCRIT*))

;; Makes criterion ?n (from 0) current.
(deffunction lade-criterion (?n)
   (set-item ?*lade-IT_DESSPEC* 0)
   (set-item ?*lade-IT_DESCRIT* ?n))
