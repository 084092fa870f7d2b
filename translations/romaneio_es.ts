<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>MessageBox</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abortar</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Reintente</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Pasar por alto</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Todo</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Ayudar</translation>
    </message>
</context>
<context>
    <name>Pesquisa</name>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Empieza con</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina con</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>&amp;Abortar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>&amp;Reintente</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>&amp;Pasar por alto</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o a todo</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Sí &amp;a todo</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Ayudar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>A coluna &quot;%1&quot; é numérica: &quot;%2&quot; não é um número.</source>
        <translation>La columna &quot;%1&quot; es numérica: &quot;%2&quot; no es un número.</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Página %1</translation>
    </message>
    <message>
        <source>Gravando o arquivo PDF...</source>
        <translation>Grabando el archivo PDF...</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Imprimiendo...</translation>
    </message>
</context>
<context>
    <name>romaneio::errors::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.</source>
        <translation>Se perdió la conexión con la base de datos. Cierre el sistema y vuelva a entrar.</translation>
    </message>
</context>
<context>
    <name>romaneio::errors::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::DateEdit</name>
    <message>
        <source>A data %1 não é válida. Por favor, verifique!</source>
        <translation>La fecha %1 no es válida. ¡Por favor, verifique!</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::Guard</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Error desconocido.</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Detalles</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Mostrar los detalles del elemento seleccionado</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Imprimir los datos de la consulta</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Gráfico</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Mostrar el gráfico de la consulta</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un Título&gt;</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Preview</name>
    <message>
        <source>&apos;%1&apos; não é um número de página válido</source>
        <translation>&apos;%1&apos; no es un número de página válido</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Página %1</translation>
    </message>
    <message>
        <source>Busca interrompida.</source>
        <translation>Búsqueda interrumpida.</translation>
    </message>
    <message>
        <source>Procurando &quot;%1&quot;... página %2</source>
        <translation>Buscando &quot;%1&quot;... página %2</translation>
    </message>
    <message>
        <source>Nenhuma ocorrência de &quot;%1&quot;.</source>
        <translation>Ninguna coincidencia de &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Ocorrência %1 de %2</source>
        <translation>Coincidencia %1 de %2</translation>
    </message>
    <message>
        <source>Ocorrência na página %1 (contando...)</source>
        <translation>Coincidencia en la página %1 (contando...)</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
    </message>
    <message>
        <source>Í&amp;ndice</source>
        <translation>Í&amp;ndice</translation>
    </message>
    <message>
        <source>Mostrar o índice do relatório</source>
        <translation>Mostrar el índice del informe</translation>
    </message>
    <message>
        <source>Localizar:</source>
        <translation>Buscar:</translation>
    </message>
    <message>
        <source>Ocorrência anterior (Shift+F3)</source>
        <translation>Coincidencia anterior (Shift+F3)</translation>
    </message>
    <message>
        <source>Próxima ocorrência (F3)</source>
        <translation>Coincidencia siguiente (F3)</translation>
    </message>
    <message>
        <source>Ignorar acentos e maiúsculas</source>
        <translation>Ignorar acentos y mayúsculas</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprime</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a página ...</translation>
    </message>
    <message>
        <source>Localizar ...</source>
        <translation>Buscar ...</translation>
    </message>
    <message>
        <source>Localizar próxima</source>
        <translation>Buscar siguiente</translation>
    </message>
    <message>
        <source>Localizar anterior</source>
        <translation>Buscar anterior</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Reporte</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Envia</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Vea el informe en video</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Enviar correo</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>O Arquivo informado já existe. 
Deseja sobrescrever o arquivo existente?</source>
        <translation>El archivo informado ya existe. 
¿Desea sobrescribir el archivo existente?</translation>
    </message>
    <message>
        <source>.:: Processo Concluído ::.</source>
        <translation>.:: Proceso Concluido ::.</translation>
    </message>
    <message>
        <source>Exportação concluída! 
Deseja visualizar a planilha?</source>
        <translation>¡Exportación concluida! 
¿Desea ver la hoja de cálculo?</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.
</source>
        <translation>¡Error al Generar el Archivo! Por favor verifique si está instalado el programa: Office u OpenOffice.
</translation>
    </message>
    <message>
        <source>Exportação cancelada: o arquivo %1 não foi alterado.</source>
        <translation>Exportación cancelada: el archivo %1 no fue modificado.</translation>
    </message>
    <message>
        <source>Relatório exportado com sucesso</source>
        <translation>Informe exportado con éxito</translation>
    </message>
    <message>
        <source>Índice de campo fora dos limites (%1 colunas, %2 campos).</source>
        <translation>Índice de campo fuera de los límites (%1 columnas, %2 campos).</translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Advertencia ::.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o Microsoft Excel ou o OpenOffice.
Verifique se algum destes softwares estão instalado!</source>
        <translation>No fue posible iniciar Microsoft Excel u OpenOffice.
¡Verifique si alguno de estos programas está instalado!</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>E&amp;xportar</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>&amp;Salvar</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Não foi informado o caminho para salvar o arquivo. Por favor, verifique!</source>
        <translation>No se informó la ruta para guardar el archivo. ¡Por favor, verifique!</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cierre la pantalla</translation>
    </message>
</context>
<context>
    <name>romaneio::library::Library</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha/hora del servidor es muy diferente de la del ordenador local.</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::Coluna</name>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Razón Social</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lote</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Número</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de Búsqueda:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Considera el contenido del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Empieza con</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Considera el inicio del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina con</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Considera el final del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>Índice de lista fuera de los límites (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>Índice de lista fuera de los límites (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>Índice de lista fuera de los límites (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Informe una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar Todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar Todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir Selección</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>romaneio::packinglist::TF_RomaneioProducaoLinha</name>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;Todos&gt;</translation>
    </message>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;Todas&gt;</translation>
    </message>
    <message>
        <source>É necessário informar a família! </source>
        <translation>¡Es necesario informar la familia! </translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Data de Produção</source>
        <translation>Fecha de Producción</translation>
    </message>
    <message>
        <source>Linha de Produção</source>
        <translation>Línea de Producción</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lote</translation>
    </message>
    <message>
        <source>Família</source>
        <translation>Familia</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Línea</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Ordem Produção</source>
        <translation>Orden de Producción</translation>
    </message>
    <message>
        <source>Local de Produção</source>
        <translation>Local de Producción</translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Advertencia ::.</translation>
    </message>
    <message>
        <source>Romaneio de Produção</source>
        <translation>Romaneio de Producción</translation>
    </message>
    <message>
        <source>Pesquisar (F3)</source>
        <translation>Buscar (F3)</translation>
    </message>
    <message>
        <source>Listar caixas estornadas pela requisição de produtos</source>
        <translation>Listar cajas anuladas por la requisición de productos</translation>
    </message>
    <message>
        <source>Opções de Impressão</source>
        <translation>Opciones de Impresión</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Analítico</translation>
    </message>
    <message>
        <source>Sintético por Data</source>
        <translation>Sintético por Fecha</translation>
    </message>
    <message>
        <source>Sintético por Período</source>
        <translation>Sintético por Período</translation>
    </message>
    <message>
        <source>A data inicial é posterior à data final. Por favor, verifique!</source>
        <translation>La fecha inicial es posterior a la fecha final. ¡Por favor, verifique!</translation>
    </message>
    <message>
        <source>A empresa %1 não existe.</source>
        <translation>La empresa %1 no existe.</translation>
    </message>
    <message>
        <source>A empresa %1 não está entre as empresas permitidas ao usuário.</source>
        <translation>La empresa %1 no está entre las empresas permitidas al usuario.</translation>
    </message>
</context>
<context>
    <name>romaneio::report::FileError</name>
    <message>
        <source>não há permissão para gravar nesta pasta</source>
        <translation>no hay permiso para grabar en esta carpeta</translation>
    </message>
    <message>
        <source>a pasta está num disco somente de leitura</source>
        <translation>la carpeta está en un disco de solo lectura</translation>
    </message>
    <message>
        <source>não há espaço suficiente no disco</source>
        <translation>no hay espacio suficiente en el disco</translation>
    </message>
    <message>
        <source>a pasta não existe</source>
        <translation>la carpeta no existe</translation>
    </message>
    <message>
        <source>é uma pasta</source>
        <translation>es una carpeta</translation>
    </message>
    <message>
        <source>o nome do arquivo é longo demais</source>
        <translation>el nombre del archivo es demasiado largo</translation>
    </message>
    <message>
        <source>erro %1 do sistema</source>
        <translation>error %1 del sistema</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo &quot;%1&quot;</source>
        <translation>No fue posible grabar el archivo &quot;%1&quot;</translation>
    </message>
    <message>
        <source>o arquivo passaria do tamanho máximo permitido a este programa</source>
        <translation>el archivo superaría el tamaño máximo permitido a este programa</translation>
    </message>
    <message>
        <source>é um link simbólico, e nenhum arquivo é gravado através de um link</source>
        <translation>es un enlace simbólico, y ningún archivo se graba a través de un enlace</translation>
    </message>
    <message>
        <source>não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)</source>
        <translation>no es un archivo común (es un FIFO, un dispositivo o un socket)</translation>
    </message>
    <message>
        <source>o arquivo é somente de leitura</source>
        <translation>el archivo es de solo lectura</translation>
    </message>
    <message>
        <source>a pasta não aceita arquivos novos</source>
        <translation>la carpeta no acepta archivos nuevos</translation>
    </message>
</context>
<context>
    <name>romaneio::report::Viewer</name>
    <message>
        <source>Gerando página %1 ...</source>
        <translation>Generando página %1 ...</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Página %1 de …</source>
        <translation>Página %1 de …</translation>
    </message>
    <message>
        <source>Relatório enviado para a impressora.</source>
        <translation>Informe enviado a la impresora.</translation>
    </message>
</context>
</TS>
