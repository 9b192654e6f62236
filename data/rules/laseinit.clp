;; Laminate sensitivity studies, common file 1 of 4: the start fact, the
;; numbers of the store variables the studies read and write, and the
;; bookkeeping every study shares.
;;
;; Method: a study varies one kind of input of the first selected laminate
;; (its layer orientations, or one property of its plies) within the
;; tolerances the specification dialog wrote on the laminate. Every entry with
;; a tolerance is a variable with two corner values: nominal minus and nominal
;; plus its tolerance. The study evaluates the nominal laminate and every
;; combination of corner values (2^n laminates for n variables, at most
;; ?*lase-max-variables*), each with the program's own laminate mechanics
;; (2.5D behaviour) or first-ply failure analysis under the first selected
;; load, puts the nominal inputs back and writes one sensitivity result (item
;; type 42) under the laminate with the smallest and largest value of each
;; studied quantity over those laminates. The templates are built only when
;; no loaded file has built them yet, so the design tools' files may be
;; loaded before or after these.

(defglobal ?*lase-keep-forms* = (conserve-mem on))
(defglobal ?*lase-templates* =
   (progn
      (if (not (member$ sensitivity (get-deftemplate-list))) then
         (build "(deftemplate sensitivity (slot analysis) (slot variable))"))
      (if (not (member$ push-object (get-deftemplate-list))) then
         (build "(deftemplate push-object (slot object-type) (slot index))"))
      TRUE))
(defglobal ?*lase-forms-kept* = (conserve-mem off))

;; Item types and store variables (their numbers in the item and variable
;; tables).
(defglobal
   ?*lase-IT_PLY* = 13
   ?*lase-IT_LAMINATE* = 15
   ?*lase-IT_LOADING* = 22
   ?*lase-IT_LAYER* = 25
   ?*lase-IT_LAMRES* = 28
   ?*lase-IT_LAMLRSP* = 32
   ?*lase-IT_LAMSEN* = 42
   ?*lase-VRP_alpha_1* = 178
   ?*lase-VRP_alpha_2* = 179
   ?*lase-VRP_beta_1* = 181
   ?*lase-VRP_beta_2* = 182
   ?*lase-VRP_E_1* = 185
   ?*lase-VRP_E_2* = 186
   ?*lase-VRP_G_12* = 190
   ?*lase-VRP_nu_12* = 194
   ?*lase-VRY_Ltheta* = 367
   ?*lase-VRL_alpha_s* = 413
   ?*lase-VRL_alpha_x* = 414
   ?*lase-VRL_alpha_y* = 415
   ?*lase-VRL_beta_s* = 429
   ?*lase-VRL_beta_x* = 430
   ?*lase-VRL_beta_y* = 431
   ?*lase-VRL_E_x* = 463
   ?*lase-VRL_E_y* = 464
   ?*lase-VRL_G_xy* = 467
   ?*lase-VRL_RF* = 969
   ?*lase-VRL_Variable* = 1975
   ?*lase-VRLS_Owner* = 2267
   ?*lase-VRP_Name* = 2564
   ?*lase-VRL_TolMin* = 2950
   ?*lase-VRL_TolMax* = 2951
   ?*lase-VRL_ThetaSen* = 2952
   ?*lase-VRL_Tolerance* = 2953
   ?*lase-VRLS_Values* = 3031
   ?*lase-VRLS_Min_Eng* = 3032
   ?*lase-VRLS_Min_Alphas* = 3033
   ?*lase-VRLS_Min_Betas* = 3034
   ?*lase-VRLS_Min_LayerOrientations* = 3035
   ?*lase-VRLS_Min_PlyProperties* = 3036
   ?*lase-VRLS_Min_RF* = 3037
   ?*lase-VRLS_Min_invRF* = 3038
   ?*lase-VRLS_Min_MS* = 3039
   ?*lase-VRLS_Max_Eng* = 3040
   ?*lase-VRLS_Max_Alphas* = 3041
   ?*lase-VRLS_Max_Betas* = 3042
   ?*lase-VRLS_Max_LayerOrientations* = 3043
   ?*lase-VRLS_Max_PlyProperties* = 3044
   ?*lase-VRLS_Max_RF* = 3045
   ?*lase-VRLS_Max_invRF* = 3046
   ?*lase-VRLS_Max_MS* = 3047
   ?*lase-VRL_PlyName* = 3496
   ?*lase-VRLS_LaminateCodes* = 3511
   ?*lase-VRLS_Min_LaminateCode* = 3512
   ?*lase-VRLS_Max_LaminateCode* = 3513)

;; The owner codes of a sensitivity result: what the study varied.
(defglobal
   ?*lase-owner-orientation* = 1
   ?*lase-owner-ply-property* = 2
   ?*lase-max-variables* = 12)

;; The study in progress: the laminate's index, the analysis (25D-behavior or
;; fpf), the variables' nominal values, tolerances (minus, plus) and the
;; evaluated laminates: their codes, input values and quantity values.
(defglobal
   ?*lase-laminate* = -1
   ?*lase-analysis* = 25D-behavior
   ?*lase-nominal* = (create$)
   ?*lase-minus* = (create$)
   ?*lase-plus* = (create$)
   ?*lase-codes* = (create$)
   ?*lase-inputs* = (create$)
   ?*lase-results* = (create$))

(deffunction lase-undefined ()
   (get-undefined))

(deffunction lase-is-undefined (?value)
   (or (not (numberp ?value)) (>= (abs ?value) (lase-undefined))))

;; The index of the first push-object fact of the type, -1 without one.
(deffunction lase-first-selected (?type)
   (bind ?found -1)
   (do-for-fact ((?object push-object)) (= ?object:object-type ?type)
      (bind ?found ?object:index))
   ?found)

;; Makes the studied laminate current.
(deffunction lase-select-laminate ()
   (set-item ?*lase-IT_LAMINATE* ?*lase-laminate*))

;; The doubles of a table variable of the current item.
(deffunction lase-read-table (?variable)
   (bind ?values (create$))
   (loop-for-count (?i 0 (- (get-tbl-count ?variable) 1))
      (bind ?values (create$ ?values (get-double-tbl-var ?variable ?i))))
   ?values)

(deffunction lase-write-table (?variable ?values)
   (loop-for-count (?i 1 (length$ ?values))
      (set-double-tbl-var ?variable (- ?i 1) (nth$ ?i ?values))))

(deffunction lase-begin-study ()
   (bind ?*lase-nominal* (create$))
   (bind ?*lase-minus* (create$))
   (bind ?*lase-plus* (create$))
   (bind ?*lase-codes* (create$))
   (bind ?*lase-inputs* (create$))
   (bind ?*lase-results* (create$)))

;; Adds a variable: its nominal value and its minus and plus tolerance.
(deffunction lase-add-variable (?nominal ?minus ?plus)
   (bind ?*lase-nominal* (create$ ?*lase-nominal* ?nominal))
   (bind ?*lase-minus* (create$ ?*lase-minus* ?minus))
   (bind ?*lase-plus* (create$ ?*lase-plus* ?plus)))

(deffunction lase-variable-count ()
   (length$ ?*lase-nominal*))

;; Whether corner ?k (from 1) takes the plus value of variable ?j (from 1):
;; bit j - 1 of k - 1.
(deffunction lase-corner-plus (?k ?j)
   (bind ?bits (- ?k 1))
   (loop-for-count (?n 2 ?j)
      (bind ?bits (div ?bits 2)))
   (= (mod ?bits 2) 1))

;; The input values of laminate ?k: 0 is the nominal laminate, k >= 1 the
;; corner whose bit j (from 0) chooses plus for variable j + 1.
(deffunction lase-corner-inputs (?k)
   (bind ?values (create$))
   (loop-for-count (?j 1 (lase-variable-count))
      (bind ?value (nth$ ?j ?*lase-nominal*))
      (if (> ?k 0) then
         (if (lase-corner-plus ?k ?j) then
            (bind ?value (+ ?value (nth$ ?j ?*lase-plus*)))
          else
            (bind ?value (- ?value (nth$ ?j ?*lase-minus*)))))
      (bind ?values (create$ ?values ?value)))
   ?values)

;; The text naming laminate ?k: "nominal", or the sign of each variable.
(deffunction lase-corner-code (?k)
   (if (= ?k 0) then
      (return "nominal"))
   (bind ?code "")
   (loop-for-count (?j 1 (lase-variable-count))
      (if (lase-corner-plus ?k ?j) then
         (bind ?code (str-cat ?code "+"))
       else
         (bind ?code (str-cat ?code "-"))))
   ?code)
