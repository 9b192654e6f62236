;;; The ply extension-variable dialog of the ply editor: one row per
;;; extension variable of the current ply (its name, a field with its value in
;;; the display unit, the unit), and OK writes every field back into the ply.
;;; A field that holds no number keeps the dialog open with a message naming
;;; the variable; nothing is written then. An empty field makes a number
;;; undefined and a text empty. Cancel and closing the window write nothing.

(defglobal ?*ply-ext-type* = 13        ; the ply item type
           ?*ply-ext-first-field* = 1000)

(deffunction ply-ext-var (?n)
   (get-nth-ext-var ?*ply-ext-type* ?n))

(deffunction ply-ext-field (?n)
   (+ ?*ply-ext-first-field* ?n))

;; The variable's name as case files write it: without the "VRP_" prefix.
(deffunction ply-ext-name (?var)
   (bind ?name (get-var-name ?var))
   (if (and (> (str-length ?name) 4) (eq (sub-string 1 4 ?name) "VRP_"))
      then (sub-string 5 (str-length ?name) ?name)
      else ?name))

(deffunction ply-ext-count ()
   (bind ?n 0)
   (while (> (ply-ext-var ?n) 0) do (bind ?n (+ ?n 1)))
   ?n)

;; The name of the first variable whose field holds no number (FALSE when all
;; do). Texts are never refused.
(deffunction ply-ext-first-bad (?h)
   (bind ?bad (- 0 (get-undefined)))
   (loop-for-count (?n 0 (- (ply-ext-count) 1)) do
      (bind ?var (ply-ext-var ?n))
      (bind ?kind (get-var-type ?var))
      (bind ?field (ply-ext-field ?n))
      (if (and (= ?kind 1) (= (get-edit-double ?h ?field (get-var-quantity ?var)) ?bad))
         then (return (ply-ext-name ?var)))
      (if (and (= ?kind 5)
               (neq (get-edit-double ?h ?field 0) (get-undefined))
               (= (get-edit-int ?h ?field) -2147483648))
         then (return (ply-ext-name ?var))))
   FALSE)

(deffunction ply-ext-store (?h)
   (loop-for-count (?n 0 (- (ply-ext-count) 1)) do
      (bind ?var (ply-ext-var ?n))
      (bind ?kind (get-var-type ?var))
      (bind ?field (ply-ext-field ?n))
      (if (= ?kind 1)
         then (set-double-var ?var (get-edit-double ?h ?field (get-var-quantity ?var))))
      (if (= ?kind 5)
         then (if (= (get-edit-double ?h ?field 0) (get-undefined))
                 then (set-int-var ?var 2147483647)
                 else (set-int-var ?var (get-edit-int ?h ?field))))
      (if (= ?kind 11)
         then (bind ?text (get-edit-text ?h ?field))
              (set-str-var ?var (if (eq ?text (sym-cat "(NULL)")) then "" else ?text)))))

(deffunction OpenPlyExtDialog ()
   (create-dialog "PlyExtDialog"))

(defrule ply-ext-dialog-build
   (PlyExtDialog ?h INITDLG ?)
   =>
   (bind ?count (ply-ext-count))
   (if (= ?count 0)
      then (add-label ?h -1 "The ply type has no extension variables." 6 6 200 10))
   (loop-for-count (?n 0 (- ?count 1)) do
      (bind ?var (ply-ext-var ?n))
      (bind ?kind (get-var-type ?var))
      (bind ?field (ply-ext-field ?n))
      (bind ?y (+ 6 (* ?n 18)))
      (add-label ?h -1 (str-cat (ply-ext-name ?var) ":") 6 (+ ?y 2) 90 10)
      (add-edit-field ?h ?field 100 ?y 90 12)
      (if (= ?kind 1)
         then (set-edit-double ?h ?field (get-double-var ?var) (get-var-quantity ?var))
              (add-label ?h -1 (get-unit-label (get-var-quantity ?var)) 196 (+ ?y 2) 40 10))
      (if (and (= ?kind 5) (neq (get-int-var ?var) 2147483647))
         then (set-edit-text ?h ?field (str-cat (get-int-var ?var))))
      (if (= ?kind 11)
         then (bind ?text (get-str-var ?var))
              (if (neq ?text (sym-cat "(NULL)")) then (set-edit-text ?h ?field ?text))))
   (bind ?y (+ 12 (* (max ?count 1) 18)))
   (add-pushbutton ?h 111 "OK" 140 ?y 46 14)
   (add-pushbutton ?h 112 "Cancel" 190 ?y 46 14))

(defrule ply-ext-dialog-ok
   (PlyExtDialog ?h 111 ?)
   =>
   (bind ?bad (ply-ext-first-bad ?h))
   (if (neq ?bad FALSE)
      then (appinfo (str-cat "The value of " ?bad " is not a number."))
      else (ply-ext-store ?h)
           (close-dialog "PlyExtDialog")))

(defrule ply-ext-dialog-cancel
   (PlyExtDialog ?h 112 ?)
   =>
   (close-dialog "PlyExtDialog"))

(defrule ply-ext-dialog-close
   (PlyExtDialog ?h 2 ?)
   =>
   (close-dialog "PlyExtDialog"))
