;; Micromechanical models: estimates of the elastic, thermal and moisture
;; constants of a ply from one fibre and one matrix.
;;
;; init-micmec-models declares the models; the program calls a model through
;; micromechanics with the model's function name. A model reads the current
;; fibre and matrix (get-fiber-eng-const, get-matrix-eng-const), the fibre
;; volume fraction (get-volume-fraction), the directionality f_1
;; (get-f-1) and the correction factors (get-correction), and stores each
;; constant it can estimate with set-ply-eng-const. A constant whose inputs are
;; missing is not stored and stays undefined.
;;
;; Both models treat the fibres as unidirectional first:
;;   E1    = Ef1 Vf + Em Vm                       (rule of mixtures)
;;   nu12  = nuf12 Vf + num Vm
;;   E2    "Rule of mixtures": 1 / (Vf / Ef2 + Vm / Em)   (inverse rule)
;;         "Halpin-Tsai":      Em (1 + ksi eta Vf) / (1 - eta Vf),
;;                             eta = (Ef2 / Em - 1) / (Ef2 / Em + ksi),
;;                             ksi = VRG_HalpinTsaiKsi of the options (2 when
;;                             undefined or negative)
;;   G12   as E2 with Gf12 and Gm, the Halpin-Tsai model with ksi = 1
;;         (Gm = Em / (2 (1 + num)) when the matrix has no shear modulus)
;;   nu23  = nuf23 Vf + num Vm,  G23 = E2 / (2 (1 + nu23))
;;   E3 = E2, G31 = G12, nu13 = nu12
;;   alpha1 = (Ef1 alphaf1 Vf + Em alpham Vm) / E1
;;   alpha2 = (1 + nuf12) alphaf2 Vf + (1 + num) alpham Vm - alpha1 nu12
;;   alpha3 = alpha2; the moisture coefficients beta likewise
;; (Jones, Mechanics of Composite Materials, 2nd ed., sections 3.3 and 3.5;
;; Schapery, J. Composite Materials 2 (1968) 380 for the expansion
;; coefficients.)
;;
;; With f_1 below 1 the share f_1 of the fibres lies in direction 1 and the
;; rest in direction 2: the in-plane constants are those of a cross-ply of the
;; unidirectional ply with the shares f_1 and 1 - f_1 (in-plane stiffness
;; A = f_1 Q(0) + (1 - f_1) Q(90), expansion A^-1 (sum of f Q alpha)), E1 and
;; E2 multiplied by the correction factors c_1 and c_2 (1 when not above 0);
;; G12 and the out-of-plane constants stay those of the unidirectional ply.

(defglobal MAIN
   ?*mm-VRG_HalpinTsaiKsi* = 889)

;; TRUE when every value is a number that is not the undefined value.
(deffunction mm-defined ($?values)
   (foreach ?value ?values
      (if (or (not (numberp ?value)) (>= (abs ?value) 1.0e308)) then
         (return FALSE)))
   TRUE)

;; TRUE when every value is defined and above 0.
(deffunction mm-positive ($?values)
   (foreach ?value ?values
      (if (or (not (mm-defined ?value)) (<= ?value 0)) then
         (return FALSE)))
   TRUE)

(deffunction mm-store (?name ?value)
   (if (numberp ?value) then
      (set-ply-eng-const ?name ?value)))

;; Vf fibre + (1 - Vf) matrix, or FALSE.
(deffunction mm-mixture (?vf ?fiber ?matrix)
   (if (mm-defined ?fiber ?matrix) then
      (+ (* ?vf ?fiber) (* (- 1.0 ?vf) ?matrix))
    else FALSE))

;; 1 / (Vf / fibre + (1 - Vf) / matrix), or FALSE.
(deffunction mm-inverse-rule (?vf ?fiber ?matrix)
   (if (mm-positive ?fiber ?matrix) then
      (/ 1.0 (+ (/ ?vf ?fiber) (/ (- 1.0 ?vf) ?matrix)))
    else FALSE))

;; The Halpin-Tsai estimate with the parameter ksi, or FALSE.
(deffunction mm-halpin-tsai-estimate (?vf ?fiber ?matrix ?ksi)
   (if (not (mm-positive ?fiber ?matrix)) then
      (return FALSE))
   (bind ?ratio (/ ?fiber ?matrix))
   (bind ?eta (/ (- ?ratio 1.0) (+ ?ratio ?ksi)))
   (* ?matrix (/ (+ 1.0 (* ?ksi ?eta ?vf)) (- 1.0 (* ?eta ?vf)))))

(deffunction mm-matrix-shear-modulus ()
   (bind ?Gm (get-matrix-eng-const Gm))
   (if (mm-positive ?Gm) then
      (return ?Gm))
   (bind ?Em (get-matrix-eng-const Em))
   (bind ?num (get-matrix-eng-const num))
   (if (and (mm-positive ?Em) (mm-defined ?num) (> ?num -1.0)) then
      (/ ?Em (* 2.0 (+ 1.0 ?num)))
    else FALSE))

(deffunction mm-halpin-tsai-ksi ()
   (bind ?ksi (get-double-var ?*mm-VRG_HalpinTsaiKsi*))
   (if (and (mm-defined ?ksi) (>= ?ksi 0)) then ?ksi else 2.0))

;; Expansion coefficients (thermal or moisture) of the unidirectional ply:
;; (direction 1, direction 2), or FALSE for each that cannot be had.
(deffunction mm-expansion (?vf ?E1 ?nu12 ?fiber1 ?fiber2 ?matrix)
   (bind ?Efl (get-fiber-eng-const Efl))
   (bind ?Em (get-matrix-eng-const Em))
   (bind ?nuflt (get-fiber-eng-const nuflt))
   (bind ?num (get-matrix-eng-const num))
   (bind ?vm (- 1.0 ?vf))
   (bind ?a1 FALSE)
   (if (and (mm-positive ?E1 ?Efl ?Em) (mm-defined ?fiber1 ?matrix)) then
      (bind ?a1 (/ (+ (* ?Efl ?fiber1 ?vf) (* ?Em ?matrix ?vm)) ?E1)))
   (bind ?a2 FALSE)
   (if (and (numberp ?a1) (mm-defined ?nu12 ?nuflt ?num ?fiber2)) then
      (bind ?a2 (- (+ (* (+ 1.0 ?nuflt) ?fiber2 ?vf) (* (+ 1.0 ?num) ?matrix ?vm))
                   (* ?a1 ?nu12))))
   (create$ ?a1 ?a2))

;; The in-plane expansion (direction 1, direction 2) of the cross-ply with the
;; stiffness Q11 Q22 Q12 and the share f1 in direction 1.
(deffunction mm-cross-ply-expansion (?f1 ?Q11 ?Q22 ?Q12 ?A11 ?A22 ?A12 ?a1 ?a2)
   (if (not (and (numberp ?a1) (numberp ?a2))) then
      (return (create$ FALSE FALSE)))
   (bind ?f2 (- 1.0 ?f1))
   (bind ?N1 (+ (* ?f1 (+ (* ?Q11 ?a1) (* ?Q12 ?a2))) (* ?f2 (+ (* ?Q22 ?a2) (* ?Q12 ?a1)))))
   (bind ?N2 (+ (* ?f1 (+ (* ?Q12 ?a1) (* ?Q22 ?a2))) (* ?f2 (+ (* ?Q12 ?a2) (* ?Q11 ?a1)))))
   (bind ?det (- (* ?A11 ?A22) (* ?A12 ?A12)))
   (create$ (/ (- (* ?A22 ?N1) (* ?A12 ?N2)) ?det)
            (/ (- (* ?A11 ?N2) (* ?A12 ?N1)) ?det)))

(deffunction mm-correction (?i)
   (bind ?c (get-correction ?i))
   (if (mm-positive ?c) then ?c else 1.0))

;; Estimates and stores the constants; the transverse moduli E2 and G12 by the
;; inverse rule (?transverse inverse-rule) or by Halpin-Tsai.
(deffunction mm-estimate (?transverse)
   (bind ?vf (get-volume-fraction 1))
   (if (or (not (mm-defined ?vf)) (< ?vf 0) (> ?vf 1)) then
      (return FALSE))
   (bind ?Efl (get-fiber-eng-const Efl))
   (bind ?Eft (get-fiber-eng-const Eft))
   (bind ?Gflt (get-fiber-eng-const Gflt))
   (bind ?Em (get-matrix-eng-const Em))
   (bind ?Gm (mm-matrix-shear-modulus))
   (bind ?num (get-matrix-eng-const num))

   (bind ?E1 (if (mm-positive ?Efl ?Em) then (mm-mixture ?vf ?Efl ?Em) else FALSE))
   (bind ?nu12 (mm-mixture ?vf (get-fiber-eng-const nuflt) ?num))
   (if (eq ?transverse inverse-rule) then
      (bind ?E2 (mm-inverse-rule ?vf ?Eft ?Em))
      (bind ?G12 (mm-inverse-rule ?vf ?Gflt ?Gm))
    else
      (bind ?E2 (mm-halpin-tsai-estimate ?vf ?Eft ?Em (mm-halpin-tsai-ksi)))
      (bind ?G12 (mm-halpin-tsai-estimate ?vf ?Gflt ?Gm 1.0)))
   (bind ?nu23 (mm-mixture ?vf (get-fiber-eng-const nuftt) ?num))
   (bind ?G23 FALSE)
   (if (and (numberp ?E2) (numberp ?nu23) (> ?nu23 -1.0)) then
      (bind ?G23 (/ ?E2 (* 2.0 (+ 1.0 ?nu23)))))
   (bind ?alpha (mm-expansion ?vf ?E1 ?nu12 (get-fiber-eng-const alphafl)
                   (get-fiber-eng-const alphaft) (get-matrix-eng-const alpham)))
   (bind ?beta (mm-expansion ?vf ?E1 ?nu12 (get-fiber-eng-const betafl)
                  (get-fiber-eng-const betaft) (get-matrix-eng-const betam)))

   (mm-store E3 ?E2)
   (mm-store G23 ?G23)
   (mm-store G31 ?G12)
   (mm-store G12 ?G12)
   (mm-store nu23 ?nu23)
   (mm-store nu13 ?nu12)
   (mm-store alpha3 (nth$ 2 ?alpha))
   (mm-store beta3 (nth$ 2 ?beta))

   (bind ?f1 (get-f-1))
   (if (or (not (mm-defined ?f1)) (>= ?f1 1.0)) then
      (mm-store E1 ?E1)
      (mm-store E2 ?E2)
      (mm-store nu12 ?nu12)
      (mm-store alpha1 (nth$ 1 ?alpha))
      (mm-store alpha2 (nth$ 2 ?alpha))
      (mm-store beta1 (nth$ 1 ?beta))
      (mm-store beta2 (nth$ 2 ?beta))
      (return TRUE))

   (if (not (and (numberp ?E1) (numberp ?E2) (numberp ?nu12))) then
      (return TRUE))
   (bind ?f1 (max ?f1 0.0))
   (bind ?f2 (- 1.0 ?f1))
   (bind ?D (- 1.0 (/ (* ?nu12 ?nu12 ?E2) ?E1)))
   (bind ?Q11 (/ ?E1 ?D))
   (bind ?Q22 (/ ?E2 ?D))
   (bind ?Q12 (/ (* ?nu12 ?E2) ?D))
   (bind ?A11 (+ (* ?f1 ?Q11) (* ?f2 ?Q22)))
   (bind ?A22 (+ (* ?f2 ?Q11) (* ?f1 ?Q22)))
   (bind ?A12 ?Q12)
   (mm-store E1 (* (mm-correction 1) (- ?A11 (/ (* ?A12 ?A12) ?A22))))
   (mm-store E2 (* (mm-correction 2) (- ?A22 (/ (* ?A12 ?A12) ?A11))))
   (mm-store nu12 (/ ?A12 ?A22))
   (bind ?alphaXY (mm-cross-ply-expansion ?f1 ?Q11 ?Q22 ?Q12 ?A11 ?A22 ?A12
                     (nth$ 1 ?alpha) (nth$ 2 ?alpha)))
   (bind ?betaXY (mm-cross-ply-expansion ?f1 ?Q11 ?Q22 ?Q12 ?A11 ?A22 ?A12
                    (nth$ 1 ?beta) (nth$ 2 ?beta)))
   (mm-store alpha1 (nth$ 1 ?alphaXY))
   (mm-store alpha2 (nth$ 2 ?alphaXY))
   (mm-store beta1 (nth$ 1 ?betaXY))
   (mm-store beta2 (nth$ 2 ?betaXY))
   TRUE)

(deffunction mm-rule-of-mixtures ()
   (mm-estimate inverse-rule))

(deffunction mm-halpin-tsai ()
   (mm-estimate halpin-tsai))

;; The program's call of a model by its function name.
(deffunction micromechanics (?model)
   (funcall ?model))

(deffunction init-micmec-models ()
   (define-micmec-model "Rule of mixtures" "mm-rule-of-mixtures")
   (define-micmec-model "Halpin-Tsai" "mm-halpin-tsai"))

;; Hook for models of further rule files, loaded after the declarations above.
(deffunction load-micromechanic-clp ()
   TRUE)
