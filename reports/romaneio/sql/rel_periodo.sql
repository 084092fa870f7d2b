SELECT /*PRG #7852*/
       TMP2.LOTE,
       TMP2.NUMERO_LOTE,
       TMP2.ID_LOCAL_PRODUCAO,
       LOC.DESCRICAO DESCRICAO_LOCAL_PRODUCAO,
       TMP2.SEQUENCIAL_PRODUTO,
       TMP2.PRODUTO,
       SUM(TMP2.PESO) PESO_POR_PRODUTO,
       SUM(TMP2.QUANTIDADE) QUANTIDADE_POR_PRODUTO,
       SUM(TMP2.QUANTIDADE_PECA) QUANTIDADE_PECA_POR_PRODUTO,
       SUM(SUM(TMP2.PESO)) OVER () PESO_TOTAL,
       SUM(SUM(TMP2.QUANTIDADE_PECA)) OVER () QUANTIDADE_PECA_TOTAL,
       SUM(SUM(TMP2.QUANTIDADE)) OVER () QUANTIDADE_TOTAL,
       TO_CHAR(:DATA_INICIAL, 'DD/MM/YYYY')||' à '||TO_CHAR(:DATA_FINAL, 'DD/MM/YYYY') PERIODO_PRODUCAO,
       :P_NUMERO_LOTE,
       :CODIGO_PRODUTO,
       :ID_TABELA_PCP,
       :CODIGO_GRUPO,
       :CODIGO_FAMILIA,
       :CODIGO_EMPRESA,
       :CODIGO_LINHA,
       :ID_LOCAL_PRODUCAO
  FROM (SELECT TMP1.NUMERO_LOTE||' - '||NVL(TMP1.DESCRICAO_LOTE, '') LOTE,
               TMP1.NUMERO_LOTE,
               TMP1.ID_LOCAL_PRODUCAO,
               TMP1.SEQUENCIAL_PRODUTO,
               TO_CHAR(TMP1.CODIGO_PRODUTO, '00000000')||' - '||NVL(TMP1.DESCRICAO_PRODUTO, '') PRODUTO,
               SUM(TMP1.PESO) PESO,
               SUM(TMP1.QUANTIDADE) QUANTIDADE_PECA,
               SUM(TMP1.CAIXAS) QUANTIDADE
          FROM (SELECT PL.DESCRICAO DESCRICAO_LOTE,
                       PL.NUMERO_LOTE,
                       DECODE(:ID_LOCAL_PRODUCAO, 0, NULL, :ID_LOCAL_PRODUCAO) ID_LOCAL_PRODUCAO,
                       TC.SEQUENCIAL_PRODUTO,
                       P.CODIGO_PRODUTO,
                       P.DESCRICAO DESCRICAO_PRODUTO,
                       TC.PESO,
                       TC.QUANTIDADE,
                       TC.CAIXAS
                  -- The boxes are summed per date, lot, product, order and warehouse
                  -- first, so that the joins run once per sum and not once per box. The
                  -- joins are CROSS JOINs made inner by the WHERE clause: the embedded
                  -- server then walks the sums and looks each one up, as the order of
                  -- the list says (Oracle orders them itself).
                  FROM (SELECT T.DATA_PRODUCAO,
                               T.ID_PARAMETRO_LOTE,
                               T.SEQUENCIAL_PRODUTO,
                               T.ID_TABELA_PCP,
                               T.CODIGO_ALMOXARIFADO,
                               SUM(T.PESO) PESO,
                               SUM(T.QUANTIDADE) QUANTIDADE,
                               COUNT(1) CAIXAS
                          FROM VELOR_PCP.LOTE_ENTRADA T
                         WHERE T.PRODUCAO = 1
                           AND (   T.DATA_CANCELAMENTO IS NULL
                                OR TRUNC(T.DATA_CANCELAMENTO) > T.DATA_PRODUCAO
                                OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM VELOR_PEC.PESAGEM_DESOSSA p
                                                                 WHERE p.ID_LOTE_ENTRADA = T.ID_LOTE_ENTRADA))
                                OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM VELOR_PCP.INVENTARIO_CANCELADAS i
                                                                 WHERE i.ID_LOTE_ENTRADA = T.ID_LOTE_ENTRADA)))
                           AND T.DATA_PRODUCAO BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL)+0.99999
                           -- A place filter keeps only the boxes of that place, so the sums need
                           -- no place of their own: it is the parameter's.
                           AND (:ID_LOCAL_PRODUCAO = 0 OR T.ID_LOCAL_PRODUCAO = :ID_LOCAL_PRODUCAO)
                           /*LOCAL_PR(I)*/ AND DECODE(:ID_LOCAL_PRODUCAO, 0, NVL(T.ID_LOCAL_PRODUCAO,0), T.ID_LOCAL_PRODUCAO) = DECODE(:ID_LOCAL_PRODUCAO, 0, NVL(T.ID_LOCAL_PRODUCAO,0), :ID_LOCAL_PRODUCAO) /*LOCAL_PR(F)*/
                           AND ((:LISTA_CAIXA = 1) OR ((:LISTA_CAIXA = 0) AND ((T.EXPEDIDO = 0) AND (T.ID_REQUISICAO_PRODUTO_ITEM IS NULL))))
                         GROUP BY T.DATA_PRODUCAO,
                                  T.ID_PARAMETRO_LOTE,
                                  T.SEQUENCIAL_PRODUTO,
                                  T.ID_TABELA_PCP,
                                  T.CODIGO_ALMOXARIFADO
                       ) TC
                       LEFT JOIN VELOR_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = TC.ID_TABELA_PCP
                       CROSS JOIN VELOR_PCP.LINHA_PRODUCAO LP
                       CROSS JOIN VELOR_VEN.PRODUTO P
                       CROSS JOIN VELOR_MAT.MATERIAL M
                       CROSS JOIN VELOR_VEN.LINHA L
                       CROSS JOIN VELOR_MAT.ALMOXARIFADO A
                       CROSS JOIN VELOR_PCP.PARAMETRO_LOTE PL
                 WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                   AND P.SEQUENCIAL_PRODUTO = TC.SEQUENCIAL_PRODUTO
                   AND A.CODIGO_ALMOXARIFADO = TC.CODIGO_ALMOXARIFADO
                   AND PL.ID_PARAMETRO_LOTE = TC.ID_PARAMETRO_LOTE
                   AND P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA
                   AND TP.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO,0,TP.ID_LINHA_PRODUCAO,:ID_LINHA_PRODUCAO)
                   AND TP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
                   AND LP.CODIGO_EMPRESA IN (Select codigo_empresa from velor.empresas_permitidas)
                   /*EMPRESA*/ AND LP.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,LP.CODIGO_EMPRESA,:CODIGO_EMPRESA) /*EMPRESA*/
                   /*NRO_LOTE(I)*/ AND PL.NUMERO_LOTE = DECODE(:P_NUMERO_LOTE, 0, PL.NUMERO_LOTE, :P_NUMERO_LOTE) /*NRO_LOTE(F)*/
                   /*PRODUTO(I)*/ AND P.CODIGO_PRODUTO = DECODE(:CODIGO_PRODUTO,0,P.CODIGO_PRODUTO,:CODIGO_PRODUTO) /*PRODUTO(F)*/
                   /*TABELA(I)*/ AND NVL(TP.ID_TABELA_PCP,0) = DECODE(:ID_TABELA_PCP,0,NVL(TP.ID_TABELA_PCP,0),:ID_TABELA_PCP) /*TABELA(F)*/
                   /*GRUPO(I)*/ AND M.CODIGO_GRUPO = DECODE(:CODIGO_GRUPO,0,M.CODIGO_GRUPO,:CODIGO_GRUPO) /*GRUPO(F)*/
                   /*FAMILIA(I)*/ AND M.CODIGO_FAMILIA = DECODE(:CODIGO_FAMILIA,0,M.CODIGO_FAMILIA,:CODIGO_FAMILIA) /*FAMILIA(F)*/
                   /*LINHA(I)*/ AND L.CODIGO_LINHA = DECODE(NVL(:CODIGO_LINHA,'0'),'0',L.CODIGO_LINHA,NVL(:CODIGO_LINHA,'0')) /*LINHA(F)*/
               ) TMP1
         GROUP BY TMP1.CODIGO_PRODUTO,
                  TMP1.DESCRICAO_PRODUTO,
                  TMP1.NUMERO_LOTE,
                  TMP1.DESCRICAO_LOTE,
                  TMP1.ID_LOCAL_PRODUCAO,
                  TMP1.SEQUENCIAL_PRODUTO
       ) TMP2
       LEFT JOIN VELOR_PCP.LOCAL_PRODUCAO LOC ON LOC.ID_LOCAL_PRODUCAO = TMP2.ID_LOCAL_PRODUCAO
 GROUP BY TMP2.LOTE,
          TMP2.NUMERO_LOTE,
          TMP2.ID_LOCAL_PRODUCAO,
          LOC.DESCRICAO,
          TMP2.SEQUENCIAL_PRODUTO,
          TMP2.PRODUTO
 ORDER BY TMP2.LOTE, TMP2.ID_LOCAL_PRODUCAO, TMP2.PRODUTO
