;; Laminate design tools, common file 1 of 15: the start fact, the facts of
;; the selections and the store variables the design rules read and write.
;;
;; Method: every design tool starts from one fact (laminate-design (tool
;; <name>)); the selection functions (get-pvlaminates, get-pvplies, ...) turn
;; the selected objects into push-object facts. The templates are built only
;; when no loaded file has built them yet, so the files of other tools that
;; use the same start fact can be loaded before or after these (the engine
;; keeps no text of the definitions while they are built).

(defglobal ?*lade-keep-forms* = (conserve-mem on))
(defglobal ?*lade-templates* =
   (progn
      (if (not (member$ laminate-design (get-deftemplate-list))) then
         (build "(deftemplate laminate-design (slot tool))"))
      (if (not (member$ push-object (get-deftemplate-list))) then
         (build "(deftemplate push-object (slot object-type) (slot index))"))
      (if (not (member$ selected-failure-criterion (get-deftemplate-list))) then
         (build "(deftemplate selected-failure-criterion (slot index))"))
      TRUE))
(defglobal ?*lade-forms-kept* = (conserve-mem off))

;; Item types and store variables (their numbers in the item and variable
;; tables).
(defglobal
   ?*lade-IT_PLY* = 13
   ?*lade-IT_LAMINATE* = 15
   ?*lade-IT_DESSPEC* = 34
   ?*lade-IT_DESCRIT* = 36
   ?*lade-IT_PLYEVAL* = 46
   ?*lade-VRP_E_1* = 185
   ?*lade-VRP_PValue* = 206
   ?*lade-VRP_rho* = 207
   ?*lade-VRP_t* = 208
   ?*lade-VRL_m_A* = 270
   ?*lade-VRL_PValue* = 273
   ?*lade-VRP_Physical* = 1957
   ?*lade-VRP_Role* = 1958
   ?*lade-VRP_Status* = 1963
   ?*lade-VRL_Status* = 1972
   ?*lade-VRL_Role* = 1973
   ?*lade-VRDC_Attribute* = 2026
   ?*lade-VRDC_CriterionType* = 2028
   ?*lade-VRDC_Goal* = 2029
   ?*lade-VRDC_Weight* = 725
   ?*lade-VRP_SelectedCore* = 2559
   ?*lade-VRP_Name* = 2564
   ?*lade-VRL_Name* = 2579
   ?*lade-VRDC_AttributeName* = 2622
   ?*lade-VRL_DoubleTbl* = 2954
   ?*lade-VRDC_Constraint* = 3028
   ?*lade-VRDC_Objective* = 3029
   ?*lade-VRPE_DoubleTbl1* = 3050
   ?*lade-VRPE_DoubleTbl2* = 3051
   ?*lade-VRL_StrTbl* = 3497
   ?*lade-undefined* = 1.0e300
   ?*lade-undefined-value* = (get-undefined))

;; TRUE when the store value is the undefined value.
(deffunction lade-undefined (?value)
   (>= (abs ?value) ?*lade-undefined*))
