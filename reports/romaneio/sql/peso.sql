SELECT /*PRG #7852*/ trim(T.PESO) PESO,
       T.Quantidade QUANTIDADE_PECA
  FROM velor_pcp.lote_entrada t,
       velor_pcp.parametro_lote pl,
       velor_mat.almoxarifado a,
       velor_ven.produto p,
       velor_mat.material m,
       velor_pcp.tabela_pcp tp,
       velor_pcp.linha_producao lp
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
   AND pl.numero_lote = :p_numero_lote
   -- The row's lot by its identity, as the layouts group it (number and
   -- description), and of the run's company: a number alone may stand for
   -- several lots on one day.
   AND pl.numero_lote||' - '||pl.descricao = :LOTE
   AND LP.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,LP.CODIGO_EMPRESA,:CODIGO_EMPRESA)
   AND t.data_producao = :data_producao
   AND t.sequencial_produto = :sequencial_produto
   AND T.PRODUCAO = 1
   AND (T.CANCELADO = 0
        OR (T.CANCELADO = 1 AND EXISTS (SELECT 1 FROM velor_pcp.inventario_canceladas i
                                         WHERE i.id_lote_entrada = t.id_lote_entrada)))
   AND TP.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO,0,TP.ID_LINHA_PRODUCAO,:ID_LINHA_PRODUCAO)
   AND ((:LISTA_CAIXA = 1) OR ((:LISTA_CAIXA = 0) AND ((T.EXPEDIDO = 0) AND (T.ID_REQUISICAO_PRODUTO_ITEM IS NULL))))
   AND LP.CODIGO_EMPRESA IN (Select codigo_empresa from velor.empresas_permitidas)
