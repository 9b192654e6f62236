;; Laminate sensitivity studies, common file 2 of 4: the analysis of one
;; laminate and the sensitivity result.
;;
;; Method: after the study has set a laminate's inputs, its stored results
;; (laminate results and load responses, item types 28 and 32) are deleted
;; and computed anew at the laminate angle 0: for 2.5D behaviour the
;; engineering constants E_x, E_y, G_xy, the thermal expansion coefficients
;; alpha_x, alpha_y, alpha_s and the swelling coefficients beta_x, beta_y,
;; beta_s; for first-ply failure the laminate's reserve factor under the
;; current load with the failure criteria of the analysis options. The
;; result (one item of type 42 under the laminate, replacing an earlier one)
;; holds:
;;   VRLS_Owner          1 layer orientations, 2 ply properties varied;
;;   VRLS_Values         the quantities of the nominal laminate;
;;   VRLS_Min_Eng/Max_Eng, _Alphas, _Betas (2.5D behaviour) or _RF, _invRF
;;                       (1 / RF) and _MS (RF - 1) (failure): the smallest and
;;                       largest value of each quantity over the nominal
;;                       laminate and every tolerance corner (undefined values
;;                       are left out; all undefined stays undefined);
;;   VRLS_LaminateCodes  the code of every evaluated laminate: "nominal", then
;;                       one sign per variable, "-" for nominal minus its
;;                       tolerance, "+" for nominal plus;
;;   VRLS_Min_LaminateCode/Max_LaminateCode  per quantity, the code of the
;;                       laminate that gave its minimum or maximum;
;;   VRLS_Min_LayerOrientations/Max_ (orientations) or _PlyProperties (ply
;;                       properties): the input values of the laminate that
;;                       gave the minimum or maximum of the first quantity
;;                       (E_x, or the reserve factor).

;; The quantities of the current laminate, in result order.
(deffunction lase-evaluate ()
   (lase-select-laminate)
   (delete-items ?*lase-IT_LAMRES*)
   (delete-items ?*lase-IT_LAMLRSP*)
   (if (eq ?*lase-analysis* fpf) then
      (calc-lam-fpf 0.0)
      (return (create$ (get-double-var ?*lase-VRL_RF*))))
   (calc-lam-2D-stiff 0.0)
   (calc-lam-2D-thermal 0.0)
   (calc-lam-2D-moisture 0.0)
   (create$ (get-double-var ?*lase-VRL_E_x*) (get-double-var ?*lase-VRL_E_y*)
            (get-double-var ?*lase-VRL_G_xy*) (get-double-var ?*lase-VRL_alpha_x*)
            (get-double-var ?*lase-VRL_alpha_y*) (get-double-var ?*lase-VRL_alpha_s*)
            (get-double-var ?*lase-VRL_beta_x*) (get-double-var ?*lase-VRL_beta_y*)
            (get-double-var ?*lase-VRL_beta_s*)))

(deffunction lase-quantity-count ()
   (if (eq ?*lase-analysis* fpf) then 1 else 9))

;; Quantity ?q (from 1) of evaluated laminate ?v (from 1).
(deffunction lase-result (?v ?q)
   (nth$ (+ (* (- ?v 1) (lase-quantity-count)) ?q) ?*lase-results*))

;; The index (from 1) of the evaluated laminate with the smallest (?sign 1)
;; or largest (?sign -1) defined value of quantity ?q; 0 when none is defined.
(deffunction lase-extreme (?q ?sign)
   (bind ?best 0)
   (loop-for-count (?v 1 (length$ ?*lase-codes*))
      (bind ?value (lase-result ?v ?q))
      (if (and (not (lase-is-undefined ?value))
               (or (= ?best 0) (< (* ?sign ?value) (* ?sign (lase-result ?best ?q))))) then
         (bind ?best ?v)))
   ?best)

(deffunction lase-value-at (?v ?q)
   (if (= ?v 0) then (lase-undefined) else (lase-result ?v ?q)))

;; The inputs (one per variable) of evaluated laminate ?v.
(deffunction lase-inputs-of (?v)
   (bind ?n (lase-variable-count))
   (if (= ?v 0) then
      (return (create$)))
   (subseq$ ?*lase-inputs* (+ (* (- ?v 1) ?n) 1) (* ?v ?n)))

(deffunction lase-reciprocal (?value)
   (if (or (lase-is-undefined ?value) (= ?value 0)) then (lase-undefined) else (/ 1.0 ?value)))

(deffunction lase-margin (?value)
   (if (lase-is-undefined ?value) then (lase-undefined) else (- ?value 1.0)))

;; Writes quantities ?first to ?last into the minimum and maximum tables
;; from element 0.
(deffunction lase-write-extremes (?minimum ?maximum ?first ?last)
   (loop-for-count (?q ?first ?last)
      (set-double-tbl-var ?minimum (- ?q ?first) (lase-value-at (lase-extreme ?q 1) ?q))
      (set-double-tbl-var ?maximum (- ?q ?first) (lase-value-at (lase-extreme ?q -1) ?q))))

(deffunction lase-code-of (?v)
   (if (= ?v 0) then "-" else (nth$ ?v ?*lase-codes*)))

;; The sensitivity result of the study, under the studied laminate.
(deffunction lase-write-result (?owner ?min-inputs ?max-inputs)
   (lase-select-laminate)
   (delete-items ?*lase-IT_LAMSEN*)
   (new-item ?*lase-IT_LAMSEN*)
   (set-int-var ?*lase-VRLS_Owner* ?owner)
   (loop-for-count (?q 1 (lase-quantity-count))
      (set-double-tbl-var ?*lase-VRLS_Values* (- ?q 1) (lase-result 1 ?q))
      (set-str-tbl-var ?*lase-VRLS_Min_LaminateCode* (- ?q 1) (lase-code-of (lase-extreme ?q 1)))
      (set-str-tbl-var ?*lase-VRLS_Max_LaminateCode* (- ?q 1) (lase-code-of (lase-extreme ?q -1))))
   (loop-for-count (?v 1 (length$ ?*lase-codes*))
      (set-str-tbl-var ?*lase-VRLS_LaminateCodes* (- ?v 1) (nth$ ?v ?*lase-codes*)))
   (if (eq ?*lase-analysis* fpf) then
      (bind ?low (lase-value-at (lase-extreme 1 1) 1))
      (bind ?high (lase-value-at (lase-extreme 1 -1) 1))
      (set-double-tbl-var ?*lase-VRLS_Min_RF* 0 ?low)
      (set-double-tbl-var ?*lase-VRLS_Max_RF* 0 ?high)
      (set-double-tbl-var ?*lase-VRLS_Min_invRF* 0 (lase-reciprocal ?high))
      (set-double-tbl-var ?*lase-VRLS_Max_invRF* 0 (lase-reciprocal ?low))
      (set-double-tbl-var ?*lase-VRLS_Min_MS* 0 (lase-margin ?low))
      (set-double-tbl-var ?*lase-VRLS_Max_MS* 0 (lase-margin ?high))
    else
      (lase-write-extremes ?*lase-VRLS_Min_Eng* ?*lase-VRLS_Max_Eng* 1 3)
      (lase-write-extremes ?*lase-VRLS_Min_Alphas* ?*lase-VRLS_Max_Alphas* 4 6)
      (lase-write-extremes ?*lase-VRLS_Min_Betas* ?*lase-VRLS_Max_Betas* 7 9))
   (lase-write-table ?min-inputs (lase-inputs-of (lase-extreme 1 1)))
   (lase-write-table ?max-inputs (lase-inputs-of (lase-extreme 1 -1))))

;; Runs a study whose variables are set: ?apply is the name of the function
;; that gives the laminate a list of input values. Evaluates the nominal
;; laminate and every corner, puts the nominal inputs back and writes the
;; result; ?min-inputs and ?max-inputs are the tables of the inputs at the
;; extremes.
(deffunction lase-run-study (?owner ?apply ?min-inputs ?max-inputs)
   (bind ?n (lase-variable-count))
   (if (> ?n ?*lase-max-variables*) then
      (printout t "The sensitivity study has " ?n " toleranced entries; it can vary at most "
                ?*lase-max-variables* " at a time" crlf)
      (return FALSE))
   (bind ?last 0)
   (if (> ?n 0) then
      (bind ?last 1)
      (loop-for-count (?j 1 ?n) (bind ?last (* 2 ?last))))
   (loop-for-count (?k 0 ?last)
      (bind ?inputs (lase-corner-inputs ?k))
      (funcall ?apply ?inputs)
      (bind ?*lase-codes* (create$ ?*lase-codes* (lase-corner-code ?k)))
      (bind ?*lase-inputs* (create$ ?*lase-inputs* ?inputs))
      (bind ?*lase-results* (create$ ?*lase-results* (lase-evaluate))))
   (funcall ?apply ?*lase-nominal*)
   (lase-select-laminate)
   (delete-items ?*lase-IT_LAMRES*)
   (delete-items ?*lase-IT_LAMLRSP*)
   (lase-write-result ?owner ?min-inputs ?max-inputs)
   TRUE)

;; The studied laminate (first selected) and, for failure, the load made
;; current by the selection functions; FALSE without a laminate.
(deffunction lase-start-study (?analysis)
   (lase-begin-study)
   (bind ?*lase-analysis* ?analysis)
   (get-pvlaminates)
   (if (eq ?analysis fpf) then
      (get-pvloads))
   (bind ?*lase-laminate* (lase-first-selected ?*lase-IT_LAMINATE*))
   (if (< ?*lase-laminate* 0) then
      (printout t "No laminate selected for the sensitivity study" crlf)
      (return FALSE))
   (lase-select-laminate)
   (calc-lam-2D-stiff 0.0)
   TRUE)
