SELECT /*PRG #7852*/ pl.numero_lote NUMERO_LOTE,
       pl.numero_lote||' - '||pl.descricao LOTE,
       t.sequencial_produto SEQUENCIAL_PRODUTO,
       T.PESO PESO,
       T.Quantidade QUANTIDADE_PECA
  -- CROSS JOINs made inner by the WHERE clause: the embedded server walks
  -- the date's boxes by their index and looks each one's lot, product and
  -- line up, in the order of this list (Oracle orders them itself).
  FROM velor_pcp.lote_entrada t
       CROSS JOIN velor_pcp.parametro_lote pl
       CROSS JOIN velor_mat.almoxarifado a
       CROSS JOIN velor_ven.produto p
       CROSS JOIN velor_mat.material m
       CROSS JOIN velor_pcp.tabela_pcp tp
       CROSS JOIN velor_pcp.linha_producao lp
 WHERE t.id_parametro_lote = pl.id_parametro_lote
   AND t.codigo_almoxarifado = a.codigo_almoxarifado
   AND t.sequencial_produto = p.sequencial_produto
   AND t.id_tabela_pcp = tp.id_tabela_pcp
   AND p.codigo_material = m.codigo_material
   AND tp.id_linha_producao = lp.id_linha_producao
   AND nvl(t.ID_TABELA_PCP,0) = DECODE(:ID_TABELA_PCP,0,nvl(t.ID_TABELA_PCP,0),:ID_TABELA_PCP)
   AND m.codigo_familia = DECODE(:codigo_familia,0,m.codigo_familia,:codigo_familia)
   AND m.codigo_grupo = DECODE(:codigo_grupo,0,m.codigo_grupo,:codigo_grupo)
   AND nvl(t.id_local_producao,0) = DECODE(:ID_LOCAL_PRODUCAO, 0, nvl(t.id_local_producao,0), :ID_LOCAL_PRODUCAO)
   AND LP.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,LP.CODIGO_EMPRESA,:CODIGO_EMPRESA)
   AND t.data_producao = :data_producao
   AND T.PRODUCAO = 1
   AND (T.CANCELADO = 0
        OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM velor_pcp.inventario_canceladas i
                                         WHERE i.id_lote_entrada = t.id_lote_entrada)))
   AND TP.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO,0,TP.ID_LINHA_PRODUCAO,:ID_LINHA_PRODUCAO)
   AND ((:LISTA_CAIXA = 1) OR ((:LISTA_CAIXA = 0) AND ((T.EXPEDIDO = 0) AND (T.ID_REQUISICAO_PRODUTO_ITEM IS NULL))))
   AND LP.CODIGO_EMPRESA IN (Select codigo_empresa from velor.empresas_permitidas)
 -- One production date's boxes for all its rows: the reader hands each row
 -- those of its lot (number and name, as the layouts group lots) and product
 -- sequence. They come in the order the lists have always printed: the lots
 -- by company, then by id, then the boxes as the date's box index holds them
 -- (NULLs first), the box's id last so that no two tie.
 ORDER BY pl.codigo_empresa,
          pl.id_parametro_lote,
          t.id_tabela_pcp,
          t.codigo_almoxarifado,
          t.id_local_producao NULLS FIRST,
          t.cancelado,
          t.data_cancelamento NULLS FIRST,
          t.expedido,
          t.id_requisicao_produto_item NULLS FIRST,
          t.peso,
          t.quantidade,
          t.id_lote_entrada
